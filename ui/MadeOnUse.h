#pragma once
// A region of the window that is made the first time the program reaches for
// one of its controls: a region hidden at start (the agenda, the phrase
// lists) costs the start nothing, and everything that uses one of its
// controls finds it there, made, as if it had always been.
#include <functional>
#include <utility>

class TRegionOnUse {
public:
    void SetMaker(std::function<void()> make) { m_make = std::move(make); }
    bool IsMade() const { return m_made; }
    // Makes the region unless it is made or being made.
    void Make() const
    {
        if (m_made || m_making || !m_make)
            return;
        m_making = true;
        struct Done {
            bool &flag;
            ~Done() { flag = false; }
        } done {m_making};
        m_make();
        m_made = true;
    }

private:
    std::function<void()> m_make;
    mutable bool m_made = false;
    mutable bool m_making = false;
};

// One control of such a region. Read as a pointer, it makes its region
// first; IfMade() gives it only when the region is made.
template <class T>
class TMadeOnUse {
public:
    TMadeOnUse(const TRegionOnUse &region) // NOLINT: the members are written as the controls they stand for
        : m_region(&region)
    {
    }
    TMadeOnUse(const TMadeOnUse &) = delete;
    TMadeOnUse &operator=(const TMadeOnUse &) = delete;

    TMadeOnUse &operator=(T *control)
    {
        m_control = control;
        return *this;
    }
    T *get() const
    {
        if (!m_control)
            m_region->Make();
        return m_control;
    }
    T *operator->() const { return get(); }
    T &operator*() const { return *get(); }
    operator T *() const { return get(); } // NOLINT: as above
    T *IfMade() const { return m_control; }

private:
    const TRegionOnUse *m_region;
    T *m_control = nullptr;
};
