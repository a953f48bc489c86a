/*
 * Turns the parsed object tree of a design into live components on an existing form. Read drives
 * the work: it parses the text, creates the child components, applies the form's own properties,
 * scales the labels and then ends the loading state. Values pass through small typed helpers that
 * check kind and range, and a mismatch ends in Fail, which throws with the design's class and
 * line. The label and timer pointers collected on the way let the later steps reach the components
 * again.
 */
#include "DesignReader.h"

#include <forms/Forms.h>

#include <functional>
#include <map>

#include "DesignParser.h"

namespace forms {

namespace {
constexpr int kDesignDpi = 96;  // the designs' own resolution
}  // namespace

// Serves one reading: the component lists start empty and only grow, and the form and binder are
// held by reference, so both must outlive it.
class DesignReader {
 public:
  DesignReader(TForm& form, const TDesignBinder& design) : form_(form), design_(design) {}

  void Read(int platformTextHeight, int deskDpi) {
    const DesignObject root = Parse();
    if (root.ClassName != design_.ClassName()) Fail(root.Line, "the design is of " + root.ClassName);
    form_.SetName(root.Name);
    // Loading is set before any property is applied, because setters behave differently under it:
    // SetAlphaBlendValue, for one, stores the value and tells neither the window nor the observer.
    form_.SetLoading(true);
    for (const DesignObject& child : root.Children) ReadComponent(child);
    for (const DesignProperty& p : root.Properties) FormProperty(p);
    // Scaled for the desk; then for the monitor of the design's place, where that differs. A
    // system with no default font of its own has the design drawn at each monitor's scale,
    // exactly: from the design's 96 dpi, with no text height rounded on the way.
    const bool ownFont = platformTextHeight > 0;
    // TextHeight is a property of the form, so this comparison has to wait until the form's
    // properties are read. With a platform height of 16 and a design height of 13 the labels scale
    // by 16/13; equal heights leave them alone.
    if (ownFont && designTextHeight_ != platformTextHeight) {
      for (TLabel* label : labels_) label->ChangeScale(platformTextHeight, designTextHeight_);
    }
    // This is the scale the labels have now, and FitMonitor scales on from it, so it must be set
    // first. Without an own font, a monitor at 144 dpi gives 144/96, a factor of 1.5; with one, a
    // monitor at deskDpi changes nothing more.
    form_.pixelsPerInch_ = ownFont ? deskDpi : kDesignDpi;
    form_.FitMonitor();
    // Labels get Loaded() at their final scale and while still marked as loading.
    for (TLabel* label : labels_) label->Loaded();
    form_.SetLoading(false);
    for (TLabel* label : labels_) label->SetLoading(false);
    // Timers come last, after the form and labels have left the loading state, and their own flag
    // is cleared before Loaded(), the reverse of the labels.
    for (TTimer* timer : timers_) {
      timer->SetLoading(false);
      timer->Loaded();
    }
  }

 private:
  // Being noreturn, it lets Enum end in a call to it without returning a value.
  [[noreturn]] void Fail(int line, const std::string& what) const {
    throw DesignError(std::string(design_.ClassName()) + " design, line " + std::to_string(line) + ": " + what);
  }

  DesignObject Parse() const {
    try {
      return ParseDesign(design_.Text());
    } catch (const DesignError& e) {
      // The parser's message already names the line, so only the class is put in front. Errors
      // raised later come from Fail with their own prefix and do not pass through here.
      throw DesignError(std::string(design_.ClassName()) + " design, " + e.what());
    }
  }

  void ReadComponent(const DesignObject& object) {
    if (!object.Children.empty()) Fail(object.Children.front().Line, "components do not nest");
    if (object.ClassName == "TLabel") {
      // The form owns the label from here on. Design order matters: later labels are painted over
      // earlier ones and are found first by the form's ControlAt.
      TLabel* label = form_.AddLabel();
      Start(*label, object);
      if (!design_.BindLabel(form_, object.Name, label)) Fail(object.Line, "the form has no TLabel field " + object.Name);
      for (const DesignProperty& p : object.Properties) LabelProperty(*label, p);
      labels_.push_back(label);
    } else if (object.ClassName == "TTimer") {
      TTimer* timer = form_.AddTimer();
      Start(*timer, object);
      if (!design_.BindTimer(form_, object.Name, timer)) Fail(object.Line, "the form has no TTimer field " + object.Name);
      for (const DesignProperty& p : object.Properties) TimerProperty(*timer, p);
      timers_.push_back(timer);
    } else {
      Fail(object.Line, "unknown component class " + object.ClassName);
    }
  }

  static void Start(TComponent& component, const DesignObject& object) {
    component.SetName(object.Name);
    component.SetLoading(true);
  }

  // Values.
  long long Integer(const DesignProperty& p, long long min, long long max) const {
    if (p.Value.Type != DesignValue::Kind::Integer) Fail(p.Line, p.Name + " wants a number");
    // Both bounds are allowed, and the test is made in long long, before a caller narrows the
    // result. So 3000000000 given for Left is refused instead of wrapping in an int.
    if (p.Value.Integer < min || p.Value.Integer > max) Fail(p.Line, p.Name + " is out of range");
    return p.Value.Integer;
  }
  int Int(const DesignProperty& p) const { return static_cast<int>(Integer(p, -1'000'000, 1'000'000)); }
  const std::string& Text(const DesignProperty& p) const {
    if (p.Value.Type != DesignValue::Kind::String) Fail(p.Line, p.Name + " wants a string");
    return p.Value.Text;
  }
  template <class T>
  T Enum(const DesignProperty& p, const std::map<std::string, T>& names) const {
    // A wrong kind and an unknown name end in the same error: a quoted 'True' is a String, so Bool
    // refuses it just as it refuses an unlisted identifier.
    if (p.Value.Type == DesignValue::Kind::Identifier) {
      if (auto it = names.find(p.Value.Text); it != names.end()) return it->second;
    }
    Fail(p.Line, "bad value for " + p.Name);
  }
  bool Bool(const DesignProperty& p) const { return Enum<bool>(p, {{"True", true}, {"False", false}}); }
  TColor Color(const DesignProperty& p) const {
    return Enum<TColor>(p, {{"clBlack", clBlack}, {"clTeal", clTeal}, {"clWhite", clWhite}});
  }
  TCursor Cursor(const DesignProperty& p) const {
    return Enum<TCursor>(p, {{"crDefault", crDefault}, {"crNone", crNone}, {"crArrow", crArrow}});
  }
  template <class E>
  E Event(const DesignProperty& p) const {
    if (p.Value.Type != DesignValue::Kind::Identifier) Fail(p.Line, p.Name + " wants a handler name");
    const std::optional<TDesignEvent> handler = design_.Handler(form_, p.Value.Text);
    if (!handler) Fail(p.Line, "the form has no handler " + p.Value.Text);
    // The handler must hold exactly the event type the property takes: OnKeyDown naming a handler
    // bound as TNotifyEvent fails here, before std::get could throw an error without a line.
    if (!std::holds_alternative<E>(*handler)) Fail(p.Line, p.Value.Text + " does not fit " + p.Name);
    return std::get<E>(*handler);
  }

  // Font.Name, Font.Height, Font.Style, Font.Color, Font.Charset; false for other names.
  bool FontProperty(TFont& font, const DesignProperty& p) const {
    if (p.Name == "Font.Name") {
      font.Name = Text(p);
    } else if (p.Name == "Font.Height") {
      font.Height = Int(p);
    } else if (p.Name == "Font.Color") {
      font.Color = Color(p);
    } else if (p.Name == "Font.Charset") {
      font.Charset = Enum<int>(p, {{"ANSI_CHARSET", ANSI_CHARSET}, {"DEFAULT_CHARSET", DEFAULT_CHARSET}});
    } else if (p.Name == "Font.Style") {
      if (p.Value.Type != DesignValue::Kind::Set) Fail(p.Line, "Font.Style wants a set");
      // The set replaces the style, so an empty one turns bold off.
      font.Bold = false;
      for (const std::string& item : p.Value.Items) {
        if (item != "fsBold") Fail(p.Line, "unsupported font style " + item);
        font.Bold = true;
      }
    } else {
      return false;
    }
    return true;
  }

  void FormProperty(const DesignProperty& p) {
    TForm& f = form_;
    // FontProperty edits this copy, and SetFont stores it only when the name was a font property.
    // Starting from the current font lets Font.Name and Font.Height on separate lines add up.
    TFont font = f.Font();
    const std::string& n = p.Name;
    if (FontProperty(font, p)) {
      f.SetFont(font);
    } else if (n == "Left") {
      f.SetLeft(Int(p));
    } else if (n == "Top") {
      f.SetTop(Int(p));
    } else if (n == "ClientWidth") {
      f.SetClientWidth(Int(p));
    } else if (n == "ClientHeight") {
      f.SetClientHeight(Int(p));
    } else if (n == "Caption") {
      f.SetCaption(Text(p));
    } else if (n == "BorderStyle") {
      f.SetBorderStyle(Enum<TBorderStyle>(p, {{"bsNone", bsNone}, {"bsSingle", bsSingle}, {"bsSizeable", bsSizeable}}));
    } else if (n == "FormStyle") {
      f.SetFormStyle(Enum<TFormStyle>(p, {{"fsNormal", fsNormal}, {"fsStayOnTop", fsStayOnTop}}));
    } else if (n == "Color") {
      f.SetColor(Color(p));
    } else if (n == "AlphaBlend") {
      f.SetAlphaBlend(Bool(p));
    } else if (n == "AlphaBlendValue") {
      // The range makes the cast exact; 256 would otherwise become 0.
      f.SetAlphaBlendValue(static_cast<BYTE>(Integer(p, 0, 255)));
    } else if (n == "Cursor") {
      f.SetCursor(Cursor(p));
    } else if (n == "Visible") {
      f.SetVisible(Bool(p));
    } else if (n == "Position") {
      Enum<int>(p, {{"poDesigned", 0}});  // the design's place is the only one forms know
    } else if (n == "PixelsPerInch") {
      // Equal bounds make this a pure check: 96 passes, 120 is out of range, and nothing is
      // stored.
      Integer(p, kDesignDpi, kDesignDpi);
    } else if (n == "TextHeight") {
      designTextHeight_ = static_cast<int>(Integer(p, 1, 1000));
    } else if (n == "OnClick") {
      f.OnClick = Event<TNotifyEvent>(p);
    } else if (n == "OnCreate") {
      f.OnCreate = Event<TNotifyEvent>(p);
    } else if (n == "OnShow") {
      f.OnShow = Event<TNotifyEvent>(p);
    } else if (n == "OnKeyDown") {
      f.OnKeyDown = Event<TKeyEvent>(p);
    } else if (n == "OnKeyPress") {
      f.OnKeyPress = Event<TKeyPressEvent>(p);
    } else if (n == "OnMouseMove") {
      f.OnMouseMove = Event<TMouseMoveEvent>(p);
    } else if (n == "OnDeactivate") {
      f.OnDeactivate = Event<TNotifyEvent>(p);
    } else {
      Fail(p.Line, "unknown property " + n + " of " + std::string(design_.ClassName()));
    }
  }

  void LabelProperty(TLabel& l, const DesignProperty& p) {
    TFont font = l.Font();
    const std::string& n = p.Name;
    if (FontProperty(font, p)) {
      l.SetFont(font);
    } else if (n == "Left") {
      l.SetLeft(Int(p));
    } else if (n == "Top") {
      l.SetTop(Int(p));
    } else if (n == "Width") {
      l.SetWidth(Int(p));
    } else if (n == "Height") {
      l.SetHeight(Int(p));
    } else if (n == "Alignment") {
      l.SetAlignment(Enum<TAlignment>(p, {{"taLeftJustify", taLeftJustify}, {"taRightJustify", taRightJustify}, {"taCenter", taCenter}}));
    } else if (n == "AutoSize") {
      l.SetAutoSize(Bool(p));
    } else if (n == "Caption") {
      l.SetCaption(Text(p));
    } else if (n == "Color") {
      l.SetColor(Color(p));
    } else if (n == "ParentColor") {
      if (Bool(p)) l.SetColor(form_.Color());
    } else if (n == "ParentFont") {
      if (Bool(p)) l.SetFont(form_.Font());
    } else if (n == "Transparent") {
      l.SetTransparent(Bool(p));
    } else if (n == "Visible") {
      l.SetVisible(Bool(p));
    } else if (n == "Cursor") {
      l.SetCursor(Cursor(p));
    } else if (n == "OnClick") {
      l.OnClick = Event<TNotifyEvent>(p);
    } else if (n == "OnMouseMove") {
      l.OnMouseMove = Event<TMouseMoveEvent>(p);
    } else {
      Fail(p.Line, "unknown property " + n + " of TLabel");
    }
  }

  void TimerProperty(TTimer& t, const DesignProperty& p) {
    if (p.Name == "Interval") {
      // Zero is accepted, while -1 is refused before the cast could make it a huge interval.
      t.SetInterval(static_cast<unsigned>(Integer(p, 0, 0x7FFFFFFF)));
    } else if (p.Name == "Enabled") {
      t.SetEnabled(Bool(p));
    } else if (p.Name == "OnTimer") {
      t.OnTimer = Event<TNotifyEvent>(p);
    } else {
      Fail(p.Line, "unknown property " + p.Name + " of TTimer");
    }
  }

  TForm& form_;
  const TDesignBinder& design_;
  // Borrowed pointers; the form's component list owns the objects.
  std::vector<TLabel*> labels_;
  std::vector<TTimer*> timers_;
  // Stands when the design gives no TextHeight.
  int designTextHeight_ = 13;
};

// The reader lives for this call only. If it throws, components already added stay with the form.
void ReadDesign(TForm& form, const TDesignBinder& design, int platformTextHeight, int deskDpi) {
  DesignReader(form, design).Read(platformTextHeight, deskDpi);
}

}  // namespace forms
