// Character clusters: what a reader takes for one character and a text
// layout draws as one unit. A base character with its marks (an accent
// written as a letter and a combining mark), an emoji with its variation
// selector, skin tone, tags and the emoji joined to it by ZWJ, a flag's
// two regional indicators, a Hangul syllable written as jamo. Close to
// Unicode's extended grapheme clusters, without their rarer rules: enough
// to measure a text by its pieces.
#ifndef VORLUND_CORE_TEXT_TEXTCLUSTERS_H
#define VORLUND_CORE_TEXT_TEXTCLUSTERS_H

#include <cstddef>

namespace vorlund
{

// Whether `c` belongs to the cluster of the character before it.
bool ExtendsCluster(char32_t c);

// Where the cluster that starts at text[start] ends: the index after its
// last code point (start + 1 at least, `size` at most).
std::size_t ClusterEnd(const char32_t* text, std::size_t size, std::size_t start);

// Whether `c` is a letter of a script whose letters take their shape from
// their neighbours: they join (Arabic, Syriac, Mongolian, N'Ko), or stack
// and reorder (the scripts of India, Thai, Lao, Tibetan, Myanmar, Khmer, ...).
bool InShapedScript(char32_t c);

// Whether `c` is a piece of its own wherever it stands: it joins nothing
// before it and begins nothing longer than itself. A text of such
// characters alone is measured a character at a time.
bool StandsAlone(char32_t c);

// Where the piece of text that starts at text[start] ends, for measuring
// it on its own: a run of letters of shaped scripts, with their marks and
// the spaces between their words, which a layout draws as a whole; else a
// cluster.
std::size_t PieceEnd(const char32_t* text, std::size_t size, std::size_t start);

} // namespace vorlund

#endif
