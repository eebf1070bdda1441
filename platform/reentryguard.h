#pragma once

// Holds a busy flag for the life of a scope, so that a call reached again from a yield inside it
// is refused. The flag is released however the scope ends, an exception included.
namespace pl {

class ReentryGuard {
public:
    explicit ReentryGuard(bool& busy)
        : m_busy(busy)
        , m_entered(!busy)
    {
        m_busy = true;
    }
    ~ReentryGuard()
    {
        if (m_entered)
            m_busy = false;
    }
    ReentryGuard(const ReentryGuard&) = delete;
    ReentryGuard& operator=(const ReentryGuard&) = delete;

    // False when the flag was already held: the caller must not go on.
    bool entered() const { return m_entered; }

private:
    bool& m_busy;
    const bool m_entered;
};

} // namespace pl
