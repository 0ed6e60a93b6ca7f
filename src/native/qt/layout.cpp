#include "native/qt/layout.h"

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
    if (run.size() < 2 || metrics.horizontalAdvance(run) <= width) return run;
    QString out;
    for (QChar ch : run) {
        if (!out.isEmpty()) out += kZeroWidthSpace;
        out += ch;
    }
    return out;
}

QColor secondaryColor(const QWidget* widget) {
    QColor color = widget->palette().color(QPalette::WindowText);
    color.setAlphaF(0.55);
    return color;
}

}  // namespace

void place(QWidget* widget, int parentHeight, Frame frame) {
    QRect rect(frame.x, parentHeight - frame.y - frame.height, frame.width, frame.height);
    widget->setGeometry(rect);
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
        palette.setColor(QPalette::WindowText, secondaryColor(label));
        label->setPalette(palette);
    }
    place(label, parentHeight, frame);
    return label;
}

QPushButton* makeButton(QWidget* parent, int parentHeight, Frame frame, const QString& title) {
    auto* button = new QPushButton(title, parent);
    button->setFont(fontOfSize(button, 13, false));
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

QString breakableText(const QString& text, const QFontMetrics& metrics, int width) {
    QStringList runs = keepSizesWhole(text).split(' ');
    for (QString& run : runs) run = breakableRun(run, metrics, width);
    return runs.join(' ');
}

void setWrappedText(QLabel* label, const QString& text) {
    label->setText(breakableText(text, label->fontMetrics(), label->width()));
}

void setLabelColor(QLabel* label, bool red) {
    QPalette palette = label->palette();
    QColor normal = label->parentWidget() ? label->parentWidget()->palette().color(QPalette::WindowText)
                                          : palette.color(QPalette::WindowText);
    if (red) {
        palette.setColor(QPalette::WindowText, QColor(0xff, 0x3b, 0x30));
    } else {
        normal.setAlphaF(0.55);
        palette.setColor(QPalette::WindowText, normal);
    }
    label->setPalette(palette);
}

}  // namespace ztqt
