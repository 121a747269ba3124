#include "platform/qt_register.h"
#include "platform/seams.h"
#include "store/frmLoadSave.h"

namespace tavrin {
namespace {

// The progress seam of the timetable load and save, shown in frmLoadSave.
class LoadSaveProgress final : public ProgressView {
 public:
  void Open(std::string_view caption) override {
    if (auto* f = static_cast<frmLoadSave*>(LoadForm(FormId::frmLoadSave))) f->Begin(caption);
  }
  void SetFraction(double fraction) override {
    if (auto* f = FindFormAs<frmLoadSave>(FormId::frmLoadSave)) f->ShowFraction(fraction);
  }
  void Close() override { UnloadForm(FormId::frmLoadSave); }
};

LoadSaveProgress gProgress;

}  // namespace

void RegisterStoreForms() {
  RegisterForm(FormId::frmLoadSave, [] { return new frmLoadSave; });
  InstallProgress(&gProgress);
}

}  // namespace tavrin
