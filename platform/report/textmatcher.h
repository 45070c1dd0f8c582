// SPDX-License-Identifier: MIT
#pragma once

#include <QString>
#include <QStringView>

#include <vector>

namespace report {

// The one rule by which a report's texts are found: what the find bar of the preview and
// anyone else searching a page list use. Accents never count ("conceicao" finds "CONCEIÇÃO"
// and "Conceição"); letter case counts only when asked; a whole word is a match with no
// letter or digit right before or after it. Texts are compared as printed, so a figure is
// found as it shows ("1.234,56").
//
// Folding turns an accented letter into its base letter and drops combining accents, so a
// text in decomposed form ("C" followed by U+0327) reads as its precomposed form ("Ç") does,
// in the text and in the pattern alike. Matches are told in positions of the text searched,
// a letter's combining accents included.
class TextMatcher
{
public:
    struct Options
    {
        bool caseSensitive = false;
        bool wholeWord = false;
        friend bool operator==(const Options &, const Options &) = default;
    };
    // Where a match lies in the text searched, in UTF-16 code units.
    struct Match
    {
        int start = 0;
        int length = 0;
        friend bool operator==(const Match &, const Match &) = default;
    };

    TextMatcher() = default;
    explicit TextMatcher(const QString &pattern) : TextMatcher(pattern, Options()) {}
    TextMatcher(const QString &pattern, Options options);

    QString pattern() const { return m_pattern; }
    Options options() const { return m_options; }
    // An empty pattern matches nothing.
    bool isEmpty() const { return m_folded.isEmpty(); }

    // The matches in `text`, left to right, none overlapping the one before.
    std::vector<Match> find(QStringView text) const;
    int count(QStringView text) const;
    bool matches(QStringView text) const { return count(text) > 0; }

    // `text` with its accents dropped and, unless `caseSensitive`, in one letter case. It is
    // shorter than `text` by the combining accents that `text` holds.
    static QString fold(QStringView text, bool caseSensitive);

private:
    template <class Visit> void visit(QStringView text, Visit &&visitor) const;

    QString m_pattern;
    Options m_options;
    QString m_folded;
    mutable QString m_buffer; // the folded text, reused from one call to the next
    // Where each character of m_buffer is in the text searched, when accents were dropped.
    mutable std::vector<qsizetype> m_origin;
};

} // namespace report
