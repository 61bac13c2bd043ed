// The one place where the non-template parts of Asio and Boost.JSON are compiled.
#include <utility>

#include <boost/asio/impl/src.hpp>
#include <boost/json/src.hpp>
