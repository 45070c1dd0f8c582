// SPDX-License-Identifier: MIT
#pragma once

#include "ui/uiexport.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

class QWidget;

namespace ui {

class LanguageDispatcher;

// The translation table of one form: for a control (found by its object name; an empty name
// or the form's own name means the form) and one of its properties ("windowTitle", "text",
// "toolTip"...), the text in each language. Attached to a dispatcher, it sets the texts of
// the dispatcher's active language on the form whenever that changes. Rows whose control is
// missing are skipped.
class VEN111_UI_EXPORT Translator : public QObject
{
    Q_OBJECT
public:
    // Owned by `form`.
    explicit Translator(QWidget *form);

    // Texts in the order of the languages (1, 2, 3...). A language without a text of its own
    // takes the first one.
    void addText(const QString &objectName, const QByteArray &property, const QStringList &texts);

    // Follows `dispatcher` from now on (nullptr detaches) and applies its active language.
    void setDispatcher(LanguageDispatcher *dispatcher);
    LanguageDispatcher *dispatcher() const { return m_dispatcher; }

    void translate(int language);
    int language() const { return m_language; }

private:
    struct Row
    {
        QString objectName;
        QByteArray property;
        QStringList texts;
    };
    QPointer<QWidget> m_form;
    QPointer<LanguageDispatcher> m_dispatcher;
    QMetaObject::Connection m_connection;
    QList<Row> m_rows;
    int m_language = 1;
};

} // namespace ui
