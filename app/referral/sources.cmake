# Included from app/referral/CMakeLists.txt: the referral area's own files.
qt_target_qml_sources(app_referral QML_FILES
    ReferralScreen.qml
    WalletScreen.qml
)
