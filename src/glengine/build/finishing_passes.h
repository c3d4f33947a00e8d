// The finishing passes of the general build after the sign normalisation, as one ordered table.
#pragma once

#include <functional>
#include <vector>

namespace glengine {

class TDataGL1;

struct FinishingPass {
  const char* Test;  // as the table reads
  std::function<bool(const TDataGL1&)> Applies;
  std::function<void(TDataGL1&)> Run;
};

// In their order after the normalisation.
const std::vector<FinishingPass>& FinishingPasses();
void RunFinishingPasses(TDataGL1& data);

}  // namespace glengine
