#include "store/model.h"

#include <memory>

namespace tavrin {
namespace {
// On the heap: the timetable alone is 400 KB.
std::unique_ptr<Model> gModel = std::make_unique<Model>();
}  // namespace

Model& M() { return *gModel; }

void ResetModel() { gModel = std::make_unique<Model>(); }

}  // namespace tavrin
