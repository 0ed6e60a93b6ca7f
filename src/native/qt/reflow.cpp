/*
 * Lays a view out again in three steps: collect its placed children by top edge, ask each how much
 * taller it must be, then go down the list and move each by the largest push from those above it.
 * Children that are not labels are measured by calling reflow on them, so inner views are settled
 * before the outer one uses their height.
 */
#include "native/qt/reflow.h"

#include <algorithm>
#include <vector>

#include <QLabel>

#include "native/qt/layout.h"

namespace ztqt {

namespace {

struct Child {
    QWidget* widget;
    QRect frame;
    int extra = 0;  // growth of its own
    int shift = 0;  // how far it moves down
};

std::vector<Child> placedChildren(QWidget* view) {
    std::vector<Child> out;
    for (QObject* object : view->children()) {
        auto* widget = qobject_cast<QWidget*>(object);
        if (!widget || widget->isWindow()) continue;
        QRect frame = placedFrame(widget);
        if (!frame.isNull()) out.push_back({widget, frame});
    }
    std::sort(out.begin(), out.end(),
              [](const Child& a, const Child& b) { return a.frame.top() < b.frame.top(); });
    return out;
}

int neededExtra(QWidget* widget, QRect frame) {
    // A hidden child takes no extra room, but it is still moved with the rest.
    if (widget->isHidden()) return 0;
    if (auto* label = qobject_cast<QLabel*>(widget)) {
        if (!label->wordWrap()) return 0;
        return std::max(0, label->heightForWidth(frame.width()) - frame.height());
    }
    return reflow(widget, frame.height()) - frame.height();
}

bool whollyAbove(const Child& upper, const Child& lower) {
    // Frames that just touch count as above: top 10 with height 20 is wholly above a top of 30.
    return upper.frame.top() + upper.frame.height() <= lower.frame.top();
}

}  // namespace

int reflow(QWidget* view, int frameHeight) {
    std::vector<Child> children = placedChildren(view);
    for (Child& child : children) child.extra = neededExtra(child.widget, child.frame);
    int height = frameHeight;
    // The order by top edge means the shifts of those above are already final. A label at y 10, 20
    // high, that needs 50 has an extra of 30, so a button at 40 moves to 70. Two labels side by
    // side that grow by 30 and 10 push it by 30, not by 40.
    for (size_t i = 0; i < children.size(); ++i) {
        Child& child = children[i];
        for (size_t j = 0; j < i; ++j)
            if (whollyAbove(children[j], child))
                child.shift = std::max(child.shift, children[j].shift + children[j].extra);
        QRect now(child.frame.x(), child.frame.y() + child.shift, child.frame.width(),
                  child.frame.height() + child.extra);
        child.widget->setGeometry(now);
        if (!child.widget->isHidden()) height = std::max(height, now.y() + now.height());
    }
    return height;
}

}  // namespace ztqt
