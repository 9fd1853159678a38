#pragma once
// A turret on a city's or a fort's walls that shoots at enemies in range.
// Declared here is what the garrison's volley asks of it; aiming, loading and
// drawing come with the turrets.

class KVEntityTurret {
public:
    KVEntityTurret() = default;
    KVEntityTurret(const KVEntityTurret&) = delete;
    KVEntityTurret& operator=(const KVEntityTurret&) = delete;
    virtual ~KVEntityTurret() = default;

    // Shoots at its target when loaded and aimed; whether it shot.
    virtual bool Fire() = 0;
};
