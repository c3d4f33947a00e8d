// Report model: bands, groups, component look-up, page model helpers.
#include "platform/report/model.h"

#include <algorithm>

namespace report {

// Builds the parts of a report and finds them again by name or index. Components and groups are
// held by unique_ptr, so a reference handed out stays good while more are added. Bands gives the
// one list that look-up, clearing and layout walk through.
std::vector<std::string> Page::Texts() const {
  std::vector<std::string> out;
  for (const auto& t : texts) out.push_back(t.text);
  return out;
}

void PaperSize(Paper paper, Orientation orientation, double* width, double* height) {
  double w = paper == Paper::kA4 ? 210.0 : 215.9;
  double h = paper == Paper::kA4 ? 297.0 : 279.4;
  // A4 landscape becomes 297 wide and 210 high.
  if (orientation == Orientation::kLandscape) std::swap(w, h);
  *width = w;
  *height = h;
}

Component& Band::Add(std::string name, ComponentKind kind) {
  components_.push_back(std::make_unique<Component>(std::move(name), kind));
  // The layout finds a calc's group through its owner when the calc resets with its band.
  components_.back()->owner_ = this;
  return *components_.back();
}

double Band::EffectiveHeight() const {
  if (Height > 0) return Height;
  double bottom = 0;
  // Components ending at 5 and 10 mm make the band 10 mm high; an empty band has height 0.
  for (const auto& c : components_) bottom = std::max(bottom, c->Bounds.top + c->Bounds.height);
  return bottom;
}

Group& Report::AddGroup(std::string name) {
  // The index is the size before the push, so the first group gets 0.
  groups_.push_back(std::make_unique<Group>(std::move(name), static_cast<int>(groups_.size())));
  return *groups_.back();
}

Group& Report::GroupAt(int index) {
  if (index < 0 || index >= GroupCount())
    throw ReportError("Report " + Name + " has no group " + std::to_string(index));
  return *groups_[static_cast<size_t>(index)];
}

std::vector<Band*> Report::Bands() {
  std::vector<Band*> bands = {&PageHeader, &Title};
  for (auto& g : groups_) bands.push_back(&g->Header);
  bands.push_back(&Detail);
  for (auto it = groups_.rbegin(); it != groups_.rend(); ++it) bands.push_back(&(*it)->Footer);
  bands.push_back(&Summary);
  bands.push_back(&PageFooter);
  return bands;
}

Component* Report::FindComponent(const std::string& name) {
  for (Band* band : Bands())
    for (const auto& c : band->Components())
      if (EqualsIgnoreCase(c->Name(), name)) return c.get();
  return nullptr;
}

Component& Report::ComponentNamed(const std::string& name) {
  if (Component* c = FindComponent(name)) return *c;
  throw ReportError("Report " + Name + " has no component " + name);
}

void Report::ClearLayout() {
  for (Band* band : Bands()) {
    band->Clear();
    band->Visible = true;
    band->BeforeGenerate = nullptr;
  }
  // Comes last, because the loop above uses pointers to bands inside the groups.
  groups_.clear();
}

}  // namespace report
