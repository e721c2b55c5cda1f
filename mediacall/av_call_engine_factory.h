#pragma once

namespace velqo {

class AvCallEngine;
class AvCallEngineCallback;

class AvCallEngineFactory {
public:
    virtual ~AvCallEngineFactory() = default;
    virtual AvCallEngine* Create(AvCallEngineCallback* callback, bool enable_video) = 0;
};

// Makes the SDK-backed call engine. Until the audio/video SDK stand-in is
// there, that is the null engine: every operation fails.
class AgoraAvCallEngineFactory : public AvCallEngineFactory {
public:
    AvCallEngine* Create(AvCallEngineCallback* callback, bool enable_video) override;
};

}  // namespace velqo
