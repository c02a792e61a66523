#pragma once

namespace vorlen {

// Keeps the computer awake for as long as it exists; destroying it gives the computer back its
// sleep. A lock that no service took holds nothing (isHeld() false) and is harmless to keep.
class InhibitLock
{
public:
    virtual ~InhibitLock() = default;
    virtual bool isHeld() const = 0;

protected:
    InhibitLock() = default;
    InhibitLock(const InhibitLock&) = delete;
    InhibitLock& operator=(const InhibitLock&) = delete;
};

} // namespace vorlen
