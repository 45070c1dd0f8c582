// SPDX-License-Identifier: MIT
#include "qttexts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QTranslator>

namespace ui {

namespace {

struct State
{
    QPointer<QTranslator> translator; // gone with the application it belongs to
    int language = 3;
};

State &state()
{
    static State s;
    return s;
}

} // namespace

QString QtTexts::folder()
{
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

bool QtTexts::setLanguage(int language)
{
    State &s = state();
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return false;
    // Made once and kept until the application goes, its parent.
    if (!s.translator)
        s.translator = new QTranslator(app);
    QCoreApplication::removeTranslator(s.translator);
    s.language = 3;
    if (language != 1 && language != 2)
        return true;
    const QLocale locale(language == 1 ? QLocale::Portuguese : QLocale::Spanish,
                         language == 1 ? QLocale::Brazil : QLocale::Spain);
    // qtbase holds the texts of the widgets, the dialogs and the print support.
    if (!s.translator->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"), folder()))
        return false;
    QCoreApplication::installTranslator(s.translator);
    s.language = language;
    return true;
}

int QtTexts::language()
{
    return state().language;
}

} // namespace ui
