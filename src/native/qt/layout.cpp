/*
 * Creates and places the window's controls, picks text colours that stay readable on the current
 * palette, and prepares texts for wrapping. The make functions end in place(), which turns a
 * bottom-left frame into Qt coordinates and stores it on the widget for placedFrame(). Colours are
 * found by measuring contrast against the window colour and mixing until it suffices. Wrapping
 * works by invisible marks in the text, which unwrappedText() takes out again, so the two sides
 * must agree on the marks.
 */
#include "native/qt/layout.h"

#include <algorithm>
#include <cmath>

#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>

namespace ztqt {

namespace {

QFont fontOfSize(const QWidget* widget, int pixelSize, bool bold) {
    QFont font = widget->font();
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

constexpr const char* kFrameProperty = "ztFrame";
constexpr QChar kNoBreakSpace(0x00A0);
constexpr QChar kZeroWidthSpace(0x200B);

// The spaces of "58 × 40 мм" (and of "58×40 мм") become no-break spaces.
// Read by hand: a regular expression here would bring the JIT-compiled
// matcher into every agent for one rule.
QString keepSizesWhole(QString text) {
    const QString was = text;
    // Both helpers answer false for an index outside the text, so the tests below may look past
    // either end. They read the unchanged copy: in "58 × 40 мм" the space at 4 is matched through
    // the one at 2, which has already been replaced in text by then.
    const auto is = [&was](qsizetype i, QChar c) { return i >= 0 && i < was.size() && was[i] == c; };
    const auto digit = [&was](qsizetype i) {
        return i >= 0 && i < was.size() && was[i] >= u'0' && was[i] <= u'9';
    };
    for (qsizetype i = 0; i < was.size(); ++i) {
        if (was[i] != u' ') continue;
        const bool beforeTimes =
            digit(i - 1) && is(i + 1, u'×') && (digit(i + 2) || (is(i + 2, u' ') && digit(i + 3)));
        const bool afterTimes =
            digit(i + 1) && is(i - 1, u'×') && (digit(i - 2) || (is(i - 2, u' ') && digit(i - 3)));
        const bool beforeMm = digit(i - 1) && is(i + 1, u'м') && is(i + 2, u'м');
        if (beforeTimes || afterTimes || beforeMm) text[i] = kNoBreakSpace;
    }
    return text;
}

// A run wider than the line may break between any two of its characters.
QString breakableRun(const QString& run, const QFontMetrics& metrics, int width) {
    // A run that fits is left without marks, and one of a single unit has nothing to break
    // between.
    if (run.size() < 2 || metrics.horizontalAdvance(run) <= width) return run;
    QString out;
    for (QChar ch : run) {
        if (!out.isEmpty()) out += kZeroWidthSpace;
        out += ch;
    }
    return out;
}

// Relative luminance as WCAG defines it: 0 for black, 1 for white. The channels must be made
// linear before they are weighted.
double luminance(const QColor& color) {
    auto linear = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * linear(color.redF()) + 0.7152 * linear(color.greenF()) + 0.0722 * linear(color.blueF());
}

// A share of 1 gives over alone, 0 gives under alone.
QColor mixed(const QColor& over, const QColor& under, double share) {
    return QColor::fromRgbF(float(over.redF() * share + under.redF() * (1 - share)),
                            float(over.greenF() * share + under.greenF() * (1 - share)),
                            float(over.blueF() * share + under.blueF() * (1 - share)));
}

bool darkWindow(const QPalette& palette) { return luminance(palette.color(QPalette::Window)) < 0.18; }

}  // namespace

// The order of the colours does not matter. Black and white give 1.05 / 0.05 = 21, and the added
// 0.05 keeps the divisor above zero.
double contrast(const QColor& a, const QColor& b) {
    double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// As light a grey as still reads: the text colour mixed into the window's,
// from a little over half upwards until the contrast holds.
QColor secondaryColor(const QPalette& palette) {
    const QColor text = palette.color(QPalette::WindowText), window = palette.color(QPalette::Window);
    // Black on white passes at the first step: a share of 0.55 gives channels of 0.45 and a
    // contrast of about 4.8. If no mixture reaches 4.6, the plain text colour is returned,
    // whatever its contrast.
    for (double share = 0.55; share < 1; share += 0.01) {
        QColor grey = mixed(text, window, share);
        if (contrast(grey, window) >= 4.6) return grey;
    }
    return text;
}

// Starts from a light red on dark windows and a deep red on light ones. Each correcting step mixes
// into the previous result, so the shares compound: the red's part falls to 0.9, then 0.72, then
// 0.504.
QColor errorColor(const QPalette& palette) {
    const QColor window = palette.color(QPalette::Window);
    QColor red = darkWindow(palette) ? QColor(0xff, 0x8a, 0x80) : QColor(0xc5, 0x22, 0x1f);
    // A window colour between the usual light and dark ones: toward the text colour.
    for (double share = 0.1; contrast(red, window) < 4.5 && share <= 1; share += 0.1)
        red = mixed(palette.color(QPalette::WindowText), red, share);
    return red;
}

void place(QWidget* widget, int parentHeight, Frame frame) {
    // With a parent 400 high, y = 20 and height = 30 give a top edge of 350.
    QRect rect(frame.x, parentHeight - frame.y - frame.height, frame.width, frame.height);
    widget->setGeometry(rect);
    // Stored apart from the geometry, so the original frame can still be read after the widget has
    // been moved or resized.
    widget->setProperty(kFrameProperty, rect);
}

QRect placedFrame(const QWidget* widget) { return widget->property(kFrameProperty).toRect(); }

QLabel* makeLabel(QWidget* parent, int parentHeight, Frame frame, const QString& text, int pixelSize,
                  Tone tone, bool bold) {
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    label->setTextInteractionFlags(Qt::NoTextInteraction);
    label->setFont(fontOfSize(label, pixelSize, bold));
    if (tone == Tone::secondary) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::WindowText, secondaryColor(palette));
        label->setPalette(palette);
    }
    place(label, parentHeight, frame);
    return label;
}

QPushButton* makeButton(QWidget* parent, int parentHeight, Frame frame, const QString& title) {
    auto* button = new QPushButton(title, parent);
    button->setFont(fontOfSize(button, 13, false));
    // Inside a QDialog, Enter could otherwise press this button as an automatic default.
    button->setAutoDefault(false);
    place(button, parentHeight, frame);
    return button;
}

QCheckBox* makeCheckBox(QWidget* parent, int parentHeight, Frame frame, const QString& title) {
    auto* box = new QCheckBox(title, parent);
    box->setFont(fontOfSize(box, 13, false));
    place(box, parentHeight, frame);
    return box;
}

QWidget* makeSection(QWidget* parent, int parentHeight, Frame frame) {
    auto* section = new QWidget(parent);
    place(section, parentHeight, frame);
    return section;
}

// Sizes are joined first, so the split at plain spaces keeps each one in a single run. Empty runs
// are kept too, so repeated spaces survive the join.
QString breakableText(const QString& text, const QFontMetrics& metrics, int width) {
    QStringList runs = keepSizesWhole(text).split(' ');
    for (QString& run : runs) run = breakableRun(run, metrics, width);
    return runs.join(' ');
}

// The marks depend on the label's present font and width, so both must be set before the call, and
// the text set again when either changes.
void setWrappedText(QLabel* label, const QString& text) {
    label->setText(breakableText(text, label->fontMetrics(), label->width()));
}

QString unwrappedText(const QLabel* label) {
    // text() returns a copy, so the label keeps its marks.
    return label->text().remove(kZeroWidthSpace).replace(kNoBreakSpace, ' ');
}

void setLabelColor(QLabel* label, bool red) {
    // The parent's palette is the base because this label's own text colour may already have been
    // changed; greying it again would start from the grey.
    const QPalette& base = label->parentWidget() ? label->parentWidget()->palette() : label->palette();
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, red ? errorColor(base) : secondaryColor(base));
    label->setPalette(palette);
}

// Writes the same palette role as setLabelColor() and setHintTone(), so the last call wins:
// switching the error off also removes a hint's grey.
void setErrorTone(QLabel* label, bool error) {
    const QPalette& base = label->parentWidget() ? label->parentWidget()->palette() : label->palette();
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, error ? errorColor(base) : base.color(QPalette::WindowText));
    label->setPalette(palette);
}

// Switching the hint off restores the parent's text colour, not the colour the label had before.
void setHintTone(QLabel* label, bool hint) {
    const QPalette& base = label->parentWidget() ? label->parentWidget()->palette() : label->palette();
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, hint ? secondaryColor(base) : base.color(QPalette::WindowText));
    label->setPalette(palette);
}

}  // namespace ztqt
