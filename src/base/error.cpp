/*
 * Keeps an error as a shared immutable Rep, so copies of an Error point to one Rep and that
 * pointer is its identity. wrap and marked build new Reps that hold the old error as cause, and
 * is() walks this chain.
 */
#include "base/error.h"

namespace base {

struct Error::Rep {
    std::string text;
    Error cause;
    Error marker;
};

Error::Error(std::string text) : m_rep(std::make_shared<const Rep>(Rep{std::move(text), {}, {}})) {}

Error Error::wrap(std::string text, Error cause) {
    Error e;
    e.m_rep = std::make_shared<const Rep>(Rep{std::move(text), std::move(cause), {}});
    return e;
}

Error Error::marked(Error err, Error marker) {
    if (!err) return err;
    Error e;
    e.m_rep = std::make_shared<const Rep>(Rep{err.text(), err, std::move(marker)});
    return e;
}

const std::string& Error::text() const {
    static const std::string empty;
    return m_rep ? m_rep->text : empty;
}

const Error& Error::cause() const {
    static const Error none;
    return m_rep ? m_rep->cause : none;
}

bool Error::is(const Error& target) const {
    if (!target.m_rep) return !m_rep;
    // Compares pointers, not texts, and follows a marker's own chain too; two errors made
    // separately with equal text stay distinct.
    for (const Error* e = this; e->m_rep; e = &e->m_rep->cause)
        if (e->m_rep == target.m_rep || (e->m_rep->marker && e->m_rep->marker.is(target))) return true;
    return false;
}

}  // namespace base
