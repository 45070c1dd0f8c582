// SPDX-License-Identifier: MIT
#pragma once

#include "db/query.h"

#include <QComboBox>
#include <QPointer>
#include <QVariant>

namespace ui {

// A drop-down list over a db::Query: it lists the list field of every row and stands for the
// key field of the chosen one. Choosing a line, or setting a key value the list holds, moves
// the query's current row there; a key value the list does not hold leaves the box empty
// and the query where it was. The list is read again whenever the query opens.
class LookupComboBox : public QComboBox
{
    Q_OBJECT
    Q_PROPERTY(QVariant keyValue READ keyValue WRITE setKeyValue NOTIFY keyValueChanged)
public:
    explicit LookupComboBox(QWidget *parent = nullptr);

    db::Query *listSource() const { return m_query; }
    void setListSource(db::Query *query);
    QString keyField() const { return m_keyField; }
    void setKeyField(const QString &name);
    QString listField() const { return m_listField; }
    void setListField(const QString &name);

    // Null when nothing is chosen.
    QVariant keyValue() const;
    void setKeyValue(const QVariant &value);

signals:
    void keyValueChanged(const QVariant &value);

private:
    void reload();
    void choose(int index);

    QPointer<db::Query> m_query;
    QString m_keyField;
    QString m_listField;
    QList<QVariant> m_keys; // per line
    QVariant m_keyValue;
    bool m_reloading = false;
};

} // namespace ui
