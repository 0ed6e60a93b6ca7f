#include <gtest/gtest.h>
#include <QLabel>

#include "native/qt/drop_view.h"
#include "native/qt/test_session.h"

namespace ztqt::test {
namespace {

QList<QLabel*> labelsIn(QWidget* view) { return view->findChildren<QLabel*>(); }

QLabel* labelStartingWith(QWidget* view, const QString& start) {
    for (QLabel* label : labelsIn(view))
        if (label->text().startsWith(start)) return label;
    return nullptr;
}

TEST(WindowTexts, TheDropHintIsTheWholeLinuxSentenceAndFits) {
    SessionScope s;
    s.controller().apply(doc(R"({"paired": false, "drop": {"pairOpen": false}})"));
    QLabel* hint = labelStartingWith(s.controller().ui().dropView, "Перетащите");
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->text(),
              "Перетащите PDF или картинку этикетки в это окно или откройте через «Открыть с помощью» — "
              "Tolvane напечатает её без интернета.");
    EXPECT_GE(hint->height(), hint->heightForWidth(hint->width()));
}

}  // namespace
}  // namespace ztqt::test
