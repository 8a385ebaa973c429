#pragma once
// Shared fixtures of the layout, preview and DATA box tests: the main window's preview
// controls, a refresh cycle and message box that log what they are asked, and outlines
// of known shape.

#include <memory>
#include <string>
#include <vector>

#include "geometry/pattern_outline.h"
#include "model/parameters.h"
#include "model/refresh_cycle.h"
#include "platform/form.h"
#include "platform/picture_box.h"
#include "platform/services.h"

namespace durazid::test {

// One log for everything a drawing touches, so tests can check what came after what.
struct EventLog {
  std::vector<std::string> entries;
  void add(std::string e) { entries.push_back(std::move(e)); }
  int count(const std::string& e) const {
    int n = 0;
    for (const auto& x : entries) n += x == e;
    return n;
  }
};

class LoggingRefresh : public RefreshCycle {
 public:
  explicit LoggingRefresh(EventLog& log) : log_(log) {}
  void beginBusy() override { log_.add("beginBusy"); }
  void endBusy() override { log_.add("endBusy"); }
  void refreshPicture() override { log_.add("refreshPicture"); }
  void recomputePattern() override { log_.add("recomputePattern"); }

 private:
  EventLog& log_;
};

class LoggingMessages : public platform::MessageBox {
 public:
  explicit LoggingMessages(EventLog& log) : log_(log) {}
  void show(const std::string& caption, const std::string& text) override {
    shown.push_back(text);
    log_.add("message " + caption + ": " + text);
  }
  std::vector<std::string> shown;

 private:
  EventLog& log_;
};

class LoggingPump : public platform::EventPump {
 public:
  explicit LoggingPump(EventLog& log) : log_(log) {}
  void processPending() override { log_.add("processPending"); }
  void repaintNow() override { log_.add("repaintNow"); }

 private:
  EventLog& log_;
};

// Logs "picture" for every change of the display list, scale or picture.
class PictureLogger : public platform::PictureBoxObserver {
 public:
  explicit PictureLogger(EventLog& log) : log_(log) {}
  void pictureChanged() override { log_.add("picture"); }

 private:
  EventLog& log_;
};

// Logs "<control> <property>" for every control change.
class FormLogger : public platform::FormObserver {
 public:
  explicit FormLogger(EventLog& log) : log_(log) {}
  void controlChanged(const std::string& name, platform::Property what) override {
    static const char* names[] = {"text", "checked", "visible", "enabled",
                                  "place", "font", "foreColor", "backColor"};
    log_.add(name + " " + names[static_cast<int>(what)]);
  }

 private:
  EventLog& log_;
};

// The preview's controls of the main window, as its control table gives them, and the
// options the DATA box's mouse protocol reads.
inline std::unique_ptr<platform::Form> makePreviewForm() {
  using platform::ControlKind;
  using platform::ControlSpec;
  auto f = std::make_unique<platform::Form>("durazid", "Durazid", 9645, 6585);
  const auto add = platform::control;
  auto pomoc = add("pomoc", ControlKind::CommandButton, "", "Pomoč", {6240, 2640, 735, 375});
  pomoc.visible = false;
  f->add(pomoc);
  f->add(add("koment", ControlKind::Frame, "", "", {7200, 120, 2295, 2295}));
  f->add(add("Option1", ControlKind::OptionButton, "", "Priključek", {120, 120, 1500, 255}));
  f->add(add("Option2", ControlKind::OptionButton, "", "Koleno", {120, 400, 1500, 255}));
  f->add(add("Option3", ControlKind::OptionButton, "", "Reducirka", {120, 680, 1500, 255}));
  f->add(add("Check2", ControlKind::CheckBox, "", "Luknja", {1800, 120, 1000, 255}));
  f->add(add("Picture1", ControlKind::PictureBox, "", "", {60, 2520, 7035, 3600}));
  f->add(add("Label48", ControlKind::Label, "Picture1", "", {4680, 720, 3075, 195}));
  f->add(add("Label47", ControlKind::Label, "Picture1", "", {4680, 1020, 2595, 195}));
  auto shape = add("Shape1", ControlKind::Shape, "Picture1", "", {480, 2760, 1335, 555});
  shape.visible = false;
  shape.userScalePlace = true;
  f->add(shape);
  auto title = add("Label16", ControlKind::Label, "Picture1", "DATA", {480, 2760, 1335, 495});
  title.font = platform::Font{"Arial", 24, false};
  title.enabled = false;
  title.visible = false;
  title.userScalePlace = true;
  f->add(title);
  return f;
}

// Printable 10100 x 15100 with 50-twip margins: sheets of exactly 10000 x 15000 in
// portrait and 15000 x 10000 in landscape.
inline PrintSettings fiftyTwipMargins(double cx = 1, float cy = 1) {
  PrintSettings p;
  p.marginLeft = p.marginRight = p.marginTop = 50;
  p.marginBottom = 50;
  p.printCorrectionX = cx;
  p.printCorrectionY = cy;
  return p;
}

// Every measured and drawn polyline of the outline on the border of the rectangle
// (0, 0) - (w, h), twips, as a development leaves a plain sheet with no tabs.
inline PatternOutline rectangleOutline(double w, double h) {
  PatternOutline o;
  auto line = [](auto& xs, auto& ys, double x1, double y1, double x2, double y2) {
    const int n = static_cast<int>(xs.size()) - 1;
    for (int i = 0; i <= n; ++i) {
      xs[i] = x1 + (x2 - x1) * i / n;
      ys[i] = y1 + (y2 - y1) * i / n;
    }
  };
  line(o.lineSeamLeftX, o.lineSeamLeftY, 0, 0, 0, h);
  line(o.lineTabLeftX, o.lineTabLeftY, 0, 0, 0, h);
  line(o.topEdgeX, o.topEdgeY, 0, h, w, h);
  line(o.topTabEdgeX, o.topTabEdgeY, 0, h, w, h);
  line(o.lineSeamRightX, o.lineSeamRightY, w, 0, w, h);
  line(o.lineTabRightX, o.lineTabRightY, w, 0, w, h);
  line(o.bottomEdgeX, o.bottomEdgeY, 0, 0, w, 0);
  line(o.bottomTabEdgeX, o.bottomTabEdgeY, 0, 0, w, 0);
  line(o.lineMiddleX, o.lineMiddleY, w / 2, 0, w / 2, h);
  line(o.lineMark1X, o.lineMark1Y, w / 4, 0, w / 4, h);
  line(o.lineMark2X, o.lineMark2Y, 3 * w / 4, 0, 3 * w / 4, h);
  return o;
}

}  // namespace durazid::test
