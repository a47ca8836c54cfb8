#pragma once

#include <QFont>

// The fonts of the printed pages (reminder slips, reader cards, book labels),
// in points on paper whatever the window's scale.
//
// A PDF's text layer names each glyph by one character, and Qt's PDF writer
// takes the lowest code point the font's character map leads to that glyph.
// The window's CJK fonts (Noto CJK SC) draw the radicals (U+2F00 on, U+2E80
// on) with the glyphs of some 280 ideographs, the commonest among them (⼩
// and 小, ⽇ and 日, ⻔ and 门), so a PDF set in them reads ⼩ where 小 is
// printed; the ideographic space reads as an em space too.
// The pages are therefore set in fonts that give each character a glyph of
// its own: AR PL UMing CN for 宋体 and WenQuanYi Zen Hei for 黑体 (Debian's
// fonts-arphic-uming and fonts-wqy-zenhei), each standing in for a character
// the other lacks, and DejaVu Sans Mono for codes.
//
// And without OpenType shaping: a font's substitutions put glyphs that no
// code point leads to on the page (Noto Serif CJK SC's `locl` turns the
// digits after a Latin letter into such alternates, and a PDF of them reads
// T0001 as "T"); unshaped, every glyph is the one the character map gives.
namespace PrintFonts {

QFont songti(double points, bool bold = false); // 宋体
QFont heiti(double points, bool bold = false);  // 黑体
QFont code(double points);                      // card numbers and barcodes

} // namespace PrintFonts
