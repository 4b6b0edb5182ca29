#pragma once
// Whether the device can reach the network. A setting (assets/ads.json "sdk.reachable", or --offline),
// read at the moment it is asked, so tests can switch it mid-run.
namespace platform {

enum class NetworkReachability {
    NotReachable = 0,
    ReachableViaCarrierDataNetwork = 1,
    ReachableViaLocalAreaNetwork = 2
};

class Network {
  public:
    static NetworkReachability internetReachability();
    static void SetReachability(NetworkReachability r);
    static bool reachable() { return internetReachability() != NetworkReachability::NotReachable; }
};

}  // namespace platform
