// The guards are cleared on every way out, an exception included: a guard left set would
// silence its control for the rest of the run.
#include "app/quiet_controls.h"

namespace {

class GuardSet {
public:
  explicit GuardSet(bool& guard) : guard_(guard) { guard_ = true; }
  ~GuardSet() { guard_ = false; }
  GuardSet(const GuardSet&) = delete;
  GuardSet& operator=(const GuardSet&) = delete;

private:
  bool& guard_;
};

}  // namespace

void textFieldand::Event_TextChange() {
  if (notextchange) return;
  GuardSet guard(notextchange);
  if (textChange) textChange();
}

void textFieldand::Texta(const std::string& s) {
  if (notextchange) return;
  GuardSet guard(notextchange);
  SetText(s);
}

void checkboxand::Event_Action() {
  if (noaction) return;
  GuardSet guard(noaction);
  if (Action) Action();
}

void checkboxand::valuea(bool b) {
  if (noaction) return;
  GuardSet guard(noaction);
  SetValue(b);
}

void sliderand::Event_ValueChanged() {
  if (ValueChangedAny) ValueChangedAny();
  if (!nochange && valuechanged) valuechanged();
}

void sliderand::valuea(int i) {
  GuardSet guard(nochange);
  SetValue(i);
}
