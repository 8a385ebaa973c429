#pragma once
// The Qt widgets of one Form, at 15 twips per pixel. The Form is the truth: the view
// mirrors every property change into its widget (signals blocked) and forwards only
// what the user did back to the Form, which applies the event rules.

#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/form.h"
#include "platform/picture_box.h"

class QEventLoop;

namespace durazid::platform::qt {

class FormView : public FormObserver {
 public:
  // With a parent window the form becomes a dialog over it; without one a main window.
  explicit FormView(Form& form, QWidget* parent = nullptr);
  ~FormView() override;
  FormView(const FormView&) = delete;
  FormView& operator=(const FormView&) = delete;

  using PictureWidgetFactory = std::function<QWidget*(PictureBox&, QWidget* parent)>;
  // Before build(): the widget of the picture-box control `name` comes from
  // `makeWidget(*box, parent)`; its user-scaled children follow box's scale. The box
  // must outlive the view.
  void attachPictureBox(const std::string& name, PictureBox* box, PictureWidgetFactory makeWidget);

  // Creates the window and one widget per control, in table order (the tab order), and
  // installs the Form's modal and hide runners.
  void build();
  // Shows the window without a modal loop, at the Form's left and top (the main window).
  void show();

  QWidget* window() const { return window_; }
  // The widget of a control; throws std::out_of_range for a name the form lacks.
  QWidget* widget(const std::string& controlName) const;

  static constexpr double kTwipsPerPixel = 15.0;
  static int toPixels(double twips);
  // The font of a control: "MS Sans Serif" and "Arial" are one family (Liberation Sans,
  // else DejaVu Sans, else the system's), each size the same pixel size everywhere.
  static QFont toQFont(const Font& font);
  static QString captionFamily();
  static int captionPixels(double points);
  // Pixels per point against 96 dpi: the size at which every caption of every form fits.
  static constexpr double kCaptionScale = 0.85;

  void controlChanged(const std::string& name, Property what) override;
  void formChanged() override;
  void focusChanged() override;

  // Called by the widgets: what the user did.
  void userEdited(const std::string& name, const QString& text);
  void userToggled(const std::string& name, Input how);
  void userArrow(const std::string& name, bool forward);
  void userPressed(const std::string& name);
  void userEnterKey();
  void userEscapeKey();
  void userCloseButton();
  // Tab, Backtab and every move Qt would make through the focus chain.
  void userTab(bool forward);
  // A widget took the focus (a click, the window activated): "" is the window.
  void widgetFocused(const std::string& name, Qt::FocusReason reason);

 private:
  struct PictureAttachment {
    PictureBox* box = nullptr;
    PictureWidgetFactory makeWidget;
  };
  class BoxWatch;
  class FocusWatch;

  QWidget* createWidget(const ControlSpec& spec, QWidget* parent);
  QWidget* containerWidget(const std::string& container) const;
  void applyAll(const std::string& name);
  void applyText(const std::string& name);
  void applyChecked(const std::string& name);
  void applyEnabled(const std::string& name);
  void applyPlace(const std::string& name);
  QRect placeRect(const std::string& name) const;
  void applyWrap(const std::string& name);
  void applyFont(const std::string& name);
  void applyColors(const std::string& name);
  void placePictureChildren(const std::string& boxName);
  void applyForm();
  void runModal();
  void hideWindow();
  void guarded(const std::function<void()>& call);
  void syncFocus();

  Form& form_;
  QPointer<QWidget> parent_;
  QPointer<QWidget> window_;
  std::map<std::string, QPointer<QWidget>> widgets_;
  std::map<std::string, PictureAttachment> pictures_;
  std::vector<std::unique_ptr<BoxWatch>> watches_;
  std::unique_ptr<FocusWatch> focusWatch_;
  QEventLoop* modalLoop_ = nullptr;
  bool built_ = false;
  bool applying_ = false;  // mirroring a model change: Qt's own focus moves are not the user's
  bool syncing_ = false;   // giving a widget the Form's focus
  Qt::FocusReason focusReason_ = Qt::OtherFocusReason;  // what syncFocus tells the widget
};

}  // namespace durazid::platform::qt
