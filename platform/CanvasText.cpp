/*
 * Draws and measures text on a canvas. DrawText first lays the text out: every line-break
 * convention becomes separate lines, ampersand prefixes are stripped unless DT_NOPREFIX is set,
 * and tabs are expanded and lines wrapped at spaces when their flags ask. Each line is painted one
 * line height below the previous one through a single TCanvasPainter whose bounds cover all of
 * them. The canvas reports a change only when that painter actually painted.
 */
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QStringList>
#include <algorithm>
#include <cmath>

#include "Canvas.h"
#include "CanvasPainter.h"
#include "QtCanvas.h"

namespace {

constexpr int kTabColumns = 8;

// "&&" shows as "&"; any other "&" only marks the next character and is left out.
QString WithoutPrefixes(const QString& line) {
    QString out;
    // Example: "A&&B&c" gives "A&Bc", and an "&" at the very end is dropped.
    for (qsizetype i = 0; i < line.size(); ++i) {
        if (line[i] == u'&' && i + 1 < line.size())
            ++i;
        else if (line[i] == u'&')
            continue;
        out += line[i];
    }
    return out;
}

QString ExpandTabs(const QString& line) {
    QString out;
    for (const QChar c : line) {
        if (c == u'\t')
            out += QString(kTabColumns - out.size() % kTabColumns, u' ');
        else
            out += c;
    }
    return out;
}

// Breaks a line at spaces so that each piece fits width where a word allows.
QStringList WrapWords(const QString& line, const QFontMetrics& metrics, int width) {
    QStringList pieces;
    QString current;
    for (const QString& word : line.split(u' ')) {
        const QString candidate = current.isEmpty() ? word : current + u' ' + word;
        // Words are never split: a word wider than width on its own, or the first of a line, stays
        // whole in its own piece.
        if (!current.isEmpty() && metrics.horizontalAdvance(candidate) > width) {
            pieces << current;
            current = word;
        } else {
            current = candidate;
        }
    }
    pieces << current;
    return pieces;
}

QStringList LayOut(const std::string& text, unsigned flags, const QFontMetrics& metrics,
                   int width) {
    QString all = QtText(text);
    // CRLF is folded before lone CR, so a CRLF pair does not become two line breaks.
    all.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    QStringList lines;
    // Prefixes go before tab expansion so removed characters do not shift tab stops, and wrapping
    // comes last so it measures the text as shown.
    for (QString line : all.split(u'\n')) {
        if ((flags & DT_NOPREFIX) == 0)
            line = WithoutPrefixes(line);
        if ((flags & DT_EXPANDTABS) != 0)
            line = ExpandTabs(line);
        if ((flags & DT_WORDBREAK) != 0)
            lines << WrapWords(line, metrics, width);
        else
            lines << line;
    }
    return lines;
}

}  // namespace

void TCanvas::TextOut(int x, int y, const std::string& text) {
    const QFont font = QtFont(Font);
    const QFontMetrics metrics(font);
    const QString line = QtText(text);
    const int h = metrics.height();
    // Bounds reach one line height past the text on every side, leaving room for glyphs that
    // overhang their cell.
    TCanvasPainter painter(PaintTarget(), Pen, Brush,
                           Rect(x - h, y - h, x + metrics.horizontalAdvance(line) + h, y + 2 * h));
    painter.Text({x, y}, line, font, Font.Color, nullptr,
                 (TextFlags & ETO_RTLREADING) != 0 ? Qt::RightToLeft : Qt::LeftToRight);
    if (painter.Finish())
        Changed();
}

int TCanvas::TextWidth(const std::string& text) const {
    return QFontMetrics(QtFont(Font)).horizontalAdvance(QtText(text));
}

int TCanvas::TextHeight(const std::string& /*text*/) const {
    return QFontMetrics(QtFont(Font)).height();
}

int TCanvas::DrawText(const std::string& text, TRect& rect, unsigned flags) {
    const QFont font = QtFont(Font);
    const QFontMetrics metrics(font);
    const QStringList lines = LayOut(text, flags, metrics, rect.Width());
    const int lineHeight = metrics.height();
    const int height = static_cast<int>(lines.size()) * lineHeight;
    int width = 0;
    for (const QString& line : lines)
        width = std::max(width, metrics.horizontalAdvance(line));
    // DT_CALCRECT only resizes rect to the laid-out text and paints nothing.
    if ((flags & DT_CALCRECT) != 0) {
        rect.Right = rect.Left + width;
        rect.Bottom = rect.Top + height;
        return height;
    }
    // Without DT_NOCLIP each line is clipped to rect, so the painter needs no bounds beyond it.
    const bool clipped = (flags & DT_NOCLIP) == 0;
    const TRect bounds = clipped
                             ? rect
                             : Rect(rect.Left - lineHeight, rect.Top - lineHeight,
                                    rect.Left + width + lineHeight, rect.Top + height + lineHeight);
    TCanvasPainter painter(PaintTarget(), Pen, Brush, bounds);
    for (qsizetype i = 0; i < lines.size(); ++i)
        painter.Text({rect.Left, rect.Top + static_cast<int>(i) * lineHeight}, lines[i], font,
                     Font.Color, clipped ? &rect : nullptr);
    if (painter.Finish())
        Changed();
    // The height of all lines is returned whether or not anything was painted.
    return height;
}
