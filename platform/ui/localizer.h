// SPDX-License-Identifier: MIT
#pragma once

#include "ui/uiexport.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>

namespace ui {

// Translations of the texts that controls carry built in (the calendar's "Today" and "Clear",
// the grid's menus...), read from an ini file: one section per language, in the file's order,
// each with lines "ID=text" (';' starts a comment line; UTF-8, or Latin-1 when the file is not
// valid UTF-8). Once active, controlText() answers with the selected language's texts.
class VEN111_UI_EXPORT Localizer : public QObject
{
    Q_OBJECT
public:
    explicit Localizer(QObject *parent = nullptr);
    ~Localizer() override;

    // Replaces the languages with those of `file`; false, and nothing changed, when the file
    // cannot be read.
    bool loadFromFile(const QString &file);
    QStringList languages() const;

    // 0-based; an index beyond the last language selects the last one, a negative one the
    // first.
    void setLanguageIndex(int index);
    int languageIndex() const { return m_index; }

    // The active localizer is the one controlText() reads; activating one deactivates the
    // previous one.
    void setActive(bool active);
    bool isActive() const;

    // The selected language's text for `id`; empty when it has none.
    QString text(const QString &id) const;

    // What a control shows for its built-in text `id`: the active localizer's translation,
    // or `builtIn`.
    static QString controlText(const QString &id, const QString &builtIn);

private:
    struct Language
    {
        QString name;
        QHash<QString, QString> texts;
    };
    QList<Language> m_languages;
    int m_index = 0;
};

} // namespace ui
