# Included from app/CMakeLists.txt: the referral area's part of app_core.
qt_target_qml_sources(app_core QML_FILES
    referral/ReferralScreen.qml
    referral/WalletScreen.qml
)
