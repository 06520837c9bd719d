#include "ads/ad_networks.hpp"

#include "ads/ad_standin.hpp"

namespace gr {

// One call covers both networks: they share one pending-load list.
void AttachAdNetworks(Engine& engine) { ad_standin::Attach(engine); }

}  // namespace gr
