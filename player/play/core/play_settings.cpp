/*
 * Holds the installed provider under a lock and asks it for a snapshot at each read, falling back
 * to shared defaults.
 */
#include "player/play/core/play_settings.h"

#include <mutex>

namespace zv::play {
namespace {

std::mutex g_providerLock;
PlaySettingsProvider g_provider;

}  // namespace

void SetPlaySettingsProvider(PlaySettingsProvider provider) {
    std::lock_guard lock(g_providerLock);
    g_provider = std::move(provider);
}

std::shared_ptr<const PlaySettings> CurrentPlaySettings() {
    PlaySettingsProvider provider;
    {
        // Only the copy is made under the lock; the provider itself runs outside it, so a slow one
        // does not block other readers.
        std::lock_guard lock(g_providerLock);
        provider = g_provider;
    }
    std::shared_ptr<const PlaySettings> settings = provider ? provider() : nullptr;
    if (!settings) {
        static const auto defaults = std::make_shared<const PlaySettings>();
        return defaults;
    }
    return settings;
}

}  // namespace zv::play
