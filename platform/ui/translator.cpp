// SPDX-License-Identifier: MIT
#include "translator.h"

#include "ui/languagedispatcher.h"

#include <QVariant>
#include <QWidget>

namespace ui {

Translator::Translator(QWidget *form) : QObject(form), m_form(form) {}

void Translator::addText(const QString &objectName, const QByteArray &property, const QStringList &texts)
{
    m_rows.append({objectName, property, texts});
}

void Translator::setDispatcher(LanguageDispatcher *dispatcher)
{
    disconnect(m_connection);
    m_dispatcher = dispatcher;
    if (!dispatcher)
        return;
    m_connection =
        connect(dispatcher, &LanguageDispatcher::activeLanguageChanged, this, &Translator::translate);
    translate(dispatcher->activeLanguage());
}

void Translator::translate(int language)
{
    m_language = language;
    if (!m_form)
        return;
    for (const Row &row : std::as_const(m_rows)) {
        QObject *target = row.objectName.isEmpty() || row.objectName == m_form->objectName()
                              ? static_cast<QObject *>(m_form.data())
                              : m_form->findChild<QObject *>(row.objectName);
        if (!target || row.texts.isEmpty())
            continue;
        const qsizetype index = language - 1;
        const QString &text = index >= 0 && index < row.texts.size() ? row.texts[index] : row.texts.first();
        target->setProperty(row.property.constData(), text);
    }
}

} // namespace ui
