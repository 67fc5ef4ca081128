# Included from app/support/CMakeLists.txt: the privacy policy and terms of
# use dialogs.
target_include_directories(app_support PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_sources(app_support PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/legal_documents.cpp ${CMAKE_CURRENT_LIST_DIR}/legal_documents.h
)
qt_target_qml_sources(app_support QML_FILES
    legal/LegalSheet.qml
)
