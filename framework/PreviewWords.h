// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringList>

// The preview window's words for its find bar and outline panel, in the module's language
// (1 Portuguese, 2 Spanish, 3 English, as the language dispatcher set it).
namespace PreviewWords {

enum class Text {
    FindButton,     // "Localizar"
    FindHint,       // tool-tip of the tool-bar button
    OutlineButton,  // "Estrutura"
    OutlineHint,    // tool-tip of the tool-bar button
    OutlineTitle,   // the panel's heading
    OutlinePage,    // heading of the panel's page column
    FindLabel,      // "Localizar:"
    Previous,       // tool-tip: previous hit
    Next,           // tool-tip: next hit
    MatchCase,      // toggle
    WholeWord,      // toggle
    Close,          // tool-tip of the bar's close button
    NotFound,       // no hit on any page
    Searching,      // still searching, nothing found yet
    WrappedToStart, // went past the last hit
    WrappedToEnd,   // went back past the first hit
};

QString text(Text text);
// The text in the three languages, in their order, for a form's translator.
QStringList all(Text text);
// "3 de 120 · página 17"; `more` while pages are still being searched.
QString hitOfCount(int hit, int count, int page, bool more);

} // namespace PreviewWords
