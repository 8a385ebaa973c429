// A development refused for a cause the user can remove: the cause stands whole in the
// preview, under the failure line, within the preview.

#include <QFontMetrics>
#include <QLabel>

#include "app/app_fixture.h"

namespace durazid::test {
namespace {

TEST_F(AppFixture, TheCauseOfARefusedDevelopmentStandsWholeInThePreview) {
  ASSERT_TRUE(waitForDrawing());
  const QRect sizeLine = view_->widget("Label47")->geometry();
  clickButton("Option4");
  ASSERT_TRUE(waitUntil([this] { return !window_->busy(); }, 15000));
  typeInto("o4", "200");
  typeInto("oo4", "300");
  typeInto("l4", "40");
  typeInto("gama4a", "45");
  typeInto("gama4b", "-45");
  clickButton("osvezi");
  ASSERT_TRUE(waitUntil([this] { return !window_->busy(); }, 15000));
  ASSERT_EQ(window_->state().flags.parametersStale, 1);

  auto* cause = qobject_cast<QLabel*>(view_->widget("Label47"));
  auto* failure = qobject_cast<QLabel*>(view_->widget("Label48"));
  ASSERT_TRUE(cause && failure);
  EXPECT_EQ(cause->text().toStdString(),
            "Reza prirezanega stožca se sekata; zmanjšaj nagib ali podaljšaj stožec.");
  EXPECT_TRUE(cause->isVisibleTo(view_->window()));
  const QFontMetrics fm(cause->font());
  const QRect box = cause->geometry();
  const QRect need = fm.boundingRect(QRect(0, 0, box.width(), 10000), Qt::TextWordWrap, cause->text());
  EXPECT_LE(need.width(), box.width());
  EXPECT_LE(need.height(), box.height()) << "needs " << need.height() << " of " << box.height();
  EXPECT_TRUE(cause->parentWidget()->rect().contains(box));
  EXPECT_GE(box.top(), failure->geometry().bottom()) << "under the failure line";

  // Developed again, the size stands on its one line where it always does.
  typeInto("gama4b", "-5");
  clickButton("osvezi");
  ASSERT_TRUE(waitUntil([this] { return !window_->busy(); }, 15000));
  ASSERT_EQ(window_->state().flags.parametersStale, 0);
  EXPECT_EQ(cause->geometry(), sizeLine);
  EXPECT_EQ(cause->text().toStdString().rfind("Š x V = ", 0), 0u);
}

}  // namespace
}  // namespace durazid::test
