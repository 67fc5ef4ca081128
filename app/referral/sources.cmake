# Included from app/referral/CMakeLists.txt: the referral area's own files.
qt_target_qml_sources(app_referral QML_FILES
    ReferralScreen.qml
    WalletScreen.qml
)
# The referral page: links, tiers, team, earnings, the poster and the share
# dialog.
target_sources(app_referral PRIVATE
    referral_figures.cpp referral_figures.h
    referral_links.cpp referral_links.h
    referral_money.cpp referral_money.h
    referral_screen.cpp referral_screen.h
    referral_share_dialog.cpp referral_share_dialog.h
)
qt_target_qml_sources(app_referral QML_FILES
    invite/ReferralInviteTab.qml
    invite/ReferralPoster.qml
    invite/ReferralLinkRow.qml
    invite/ReferralTiersTab.qml
    invite/ReferralTeamTab.qml
    invite/ReferralEarningsTab.qml
    invite/ReferralCard.qml
    invite/ReferralShareDialog.qml
)
# Compiled on its own in a unity build: its anchorOf, english, resolved,
# defaultDependencies and kPlaceholder have namesakes in the area's screens.
quorval_unity_apart(${CMAKE_CURRENT_LIST_DIR}/referral_share_dialog.cpp)
