// Placeholder translation unit so the platform library exists before its
// first service lands.
namespace plat {
int PlatformLayerVersion() { return 1; }
}  // namespace plat
