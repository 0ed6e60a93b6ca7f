#include "native/qt/layout.h"

#include <QCheckBox>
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

QColor secondaryColor(const QWidget* widget) {
    QColor color = widget->palette().color(QPalette::WindowText);
    color.setAlphaF(0.55);
    return color;
}

}  // namespace

void place(QWidget* widget, int parentHeight, Frame frame) {
    widget->setGeometry(frame.x, parentHeight - frame.y - frame.height, frame.width, frame.height);
}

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
