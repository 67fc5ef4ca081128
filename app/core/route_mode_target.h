#pragma once

namespace quorval {

// Where the route mode chosen in the settings takes effect besides the
// store: the request core, which names it to the backend on every request.
// That core lives in the API layer above this one; the shell hands the
// settings store its side of this interface.
class RouteModeTarget {
public:
    virtual void setGlobalRoute(bool global) = 0;

protected:
    ~RouteModeTarget() = default;
};

} // namespace quorval
