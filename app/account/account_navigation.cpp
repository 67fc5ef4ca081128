/*
 * Keeps one process-wide set of router callbacks, which install replaces as a whole and installed
 * hands out by reference.
 */
#include "account/account_navigation.h"

namespace quorval {

namespace {

AccountNavigation& slot()
{
    static AccountNavigation navigation;
    return navigation;
}

} // namespace

void AccountNavigation::install(AccountNavigation navigation)
{
    slot() = std::move(navigation);
}

const AccountNavigation& AccountNavigation::installed()
{
    return slot();
}

} // namespace quorval
