# Included from app/support/CMakeLists.txt: the support tickets: their state
# helpers and texts, and the support screen's state with its views.
target_include_directories(app_support PRIVATE ${CMAKE_CURRENT_LIST_DIR})
target_sources(app_support PRIVATE
    ${CMAKE_CURRENT_LIST_DIR}/support_screen.cpp ${CMAKE_CURRENT_LIST_DIR}/support_screen.h
    ${CMAKE_CURRENT_LIST_DIR}/support_ticket_detail.cpp
    ${CMAKE_CURRENT_LIST_DIR}/support_tickets.cpp ${CMAKE_CURRENT_LIST_DIR}/support_tickets.h
    ${CMAKE_CURRENT_LIST_DIR}/ticket_state.cpp ${CMAKE_CURRENT_LIST_DIR}/ticket_state.h
    ${CMAKE_CURRENT_LIST_DIR}/ticket_texts.cpp ${CMAKE_CURRENT_LIST_DIR}/ticket_texts.h
)
qt_target_qml_sources(app_support QML_FILES
    tickets/MessageBubble.qml
    tickets/TicketCard.qml
    tickets/TicketStatusChip.qml
)
# Compiled on its own in a unity build: its defaultDependencies, english and
# resolved have namesakes in the notices' sources.
quorval_unity_apart(${CMAKE_CURRENT_LIST_DIR}/support_screen.cpp)
