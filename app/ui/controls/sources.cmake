# Included from app/ui/CMakeLists.txt: the app's controls over the theme.
qt_target_qml_sources(app_ui QML_FILES
    controls/AppButton.qml
    controls/AppCheckBox.qml
    controls/AppCard.qml
    controls/AppChip.qml
    controls/AppDivider.qml
    controls/AppIcon.qml
    controls/AppProgressBar.qml
    controls/AppSwitch.qml
    controls/AppTextField.qml
    controls/CodeBox.qml
    controls/FocusRing.qml
    controls/HoverToolTip.qml
    controls/HoverToolTipTarget.qml
    controls/LinkText.qml
    controls/PrimaryButton.qml
    controls/ShoppingBagOutline.qml
    controls/VerificationCodeInput.qml
)
