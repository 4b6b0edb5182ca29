/*
 * Keeps one reachability value for the whole process, the local area network until SetReachability
 * stores another.
 */
#include "platform/device/reachability.h"

namespace platform {
namespace {
NetworkReachability& State() {
    static NetworkReachability r = NetworkReachability::ReachableViaLocalAreaNetwork;
    return r;
}
}  // namespace

NetworkReachability Network::internetReachability() {
    return State();
}
void Network::SetReachability(NetworkReachability r) {
    State() = r;
}

}  // namespace platform
