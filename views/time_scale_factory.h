#pragma once
// A project's time scale as the project view attributes see it: something they own, store
// and free. The time scale itself lives above this folder; the document installs the factory
// that makes it.

#include <memory>

class CZRArch;

class IQPProjectTimeScale {
public:
    virtual ~IQPProjectTimeScale() = default;
    // Its fixed-size record, in the archive's direction; a load that finds damaged fields
    // takes their defaults.
    virtual void Serialize(CZRArch& archive) = 0;
};

class IQPTimeScaleFactory {
public:
    virtual ~IQPTimeScaleFactory() = default;
    // A new time scale with its default settings.
    virtual std::unique_ptr<IQPProjectTimeScale> CreateTimeScale() = 0;
};
