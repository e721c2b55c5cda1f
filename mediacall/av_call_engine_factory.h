/*
 * Lets code obtain an AvCallEngine through an interface, without including the SDK-backed engine's
 * header.
 */
#pragma once

namespace velqo {

class AvCallEngine;
class AvCallEngineCallback;

class AvCallEngineFactory {
public:
    virtual ~AvCallEngineFactory() = default;
    // The result is a new object the caller must delete.
    virtual AvCallEngine* Create(AvCallEngineCallback* callback, bool enable_video) = 0;
};

// Makes the SDK-backed call engine.
class AgoraAvCallEngineFactory : public AvCallEngineFactory {
public:
    AvCallEngine* Create(AvCallEngineCallback* callback, bool enable_video) override;
};

}  // namespace velqo
