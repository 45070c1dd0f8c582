// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QVariant>

namespace report {

// Where a report's rows come from. The engine walks a pipeline once per run with first()
// and next(), reads the current row's fields by index, and looks one row ahead to see a
// group break coming. A pipeline never fetches or opens anything: its data is ready.
class Pipeline
{
public:
    explicit Pipeline(QString name = QString());
    virtual ~Pipeline();
    Pipeline(const Pipeline &) = delete;
    Pipeline &operator=(const Pipeline &) = delete;

    QString name() const { return m_name; }
    void setName(const QString &name) { m_name = name; }

    // Around every run, end() also after a failure. begin() raises core::Error when the data
    // is not there to be read.
    virtual void begin() {}
    virtual void end() {}

    virtual void first() = 0;
    virtual void next() = 0;
    virtual bool eof() const = 0;
    virtual bool hasNext() const = 0; // a row follows the current one
    virtual int recordCount() const = 0;

    // -1 when there is no such field; letter case is ignored.
    virtual int fieldIndex(const QString &name) const = 0;
    virtual QVariant value(int field) const = 0;     // of the current row
    virtual QVariant nextValue(int field) const = 0; // of the row after it
    // The value as printed without a display format, and as summed.
    virtual QString text(int field) const;
    virtual double number(int field) const;

    // For event handlers: the current row's value of a field; null when there is none.
    QVariant fieldValue(const QString &name) const;

private:
    QString m_name;
};

} // namespace report
