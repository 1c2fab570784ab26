# Every source of the station, layer by layer, as paths under src/. The
# groups a fuzz target compiles on its own (fuzz/CMakeLists.txt) are lists of
# their own that the layer's list takes in, so neither can drift. A file in a
# layer's folder that no list names stops the configure step.

# core
set(STATION_CORE_TEXT_SOURCES
  core/diagnostics.cpp core/diagnostics.h core/diagnostics_log.h
  core/http_body.cpp core/http_body.h
  core/json_text.cpp core/json_text.h
  core/log_categories.cpp core/log_categories.h
  core/log_redaction.cpp core/log_redaction.h
  core/rotating_log.cpp core/rotating_log.h
  core/utf8_text.cpp core/utf8_text.h)
set(STATION_CORE_SETTINGS_SOURCES
  core/settings.cpp core/settings.h
  core/settings_parser.cpp core/settings_parser.h)
set(STATION_CORE_SOURCES
  ${STATION_CORE_TEXT_SOURCES}
  ${STATION_CORE_SETTINGS_SOURCES}
  core/notice_queue.cpp core/notice_queue.h
  core/settings_location.cpp core/settings_location.h
  core/timers.h
  core/tone.h)

# platform
set(STATION_PLATFORM_PREFERENCES_SOURCES
  platform/preferences_folder.cpp platform/preferences_folder.h
  platform/preferences_store.cpp platform/preferences_store.h)
set(STATION_PLATFORM_SOURCES
  ${STATION_PLATFORM_PREFERENCES_SOURCES}
  platform/autostart_entry.cpp platform/autostart_entry.h
  platform/cups_connection.cpp platform/cups_connection.h
  platform/cups_job_follower.cpp platform/cups_job_follower.h
  platform/cups_print_service.cpp platform/cups_print_service.h
  platform/cups_state_text.cpp platform/cups_state_text.h
  platform/network_watch.cpp platform/network_watch.h
  platform/print_service.h
  platform/qt_timers.cpp platform/qt_timers.h
  platform/single_instance.cpp platform/single_instance.h
  platform/termination_signals.cpp platform/termination_signals.h
  platform/user_folders.cpp platform/user_folders.h)

# scorecard (all of it is one fuzz target's: game → layout → PDF)
set(STATION_SCORECARD_SOURCES
  scorecard/game.cpp scorecard/game.h
  scorecard/pdf_writer.cpp scorecard/pdf_writer.h
  scorecard/scorecard_layout.cpp scorecard/scorecard_layout.h
  scorecard/scorecard_renderer.cpp scorecard/scorecard_renderer.h)

# signin
set(STATION_SIGNIN_RECORD_SOURCES
  signin/api_response.cpp signin/api_response.h
  signin/user.cpp signin/user.h)
set(STATION_SIGNIN_SOURCES
  ${STATION_SIGNIN_RECORD_SOURCES}
  signin/api_client.cpp signin/api_client.h
  signin/auth_check_state.cpp signin/auth_check_state.h
  signin/login_state.cpp signin/login_state.h
  signin/sign_in_state_factory.cpp signin/sign_in_state_factory.h)

# realtime
set(STATION_REALTIME_AUTH_SOURCES
  realtime/channel_auth.cpp realtime/channel_auth.h
  realtime/realtime_message.cpp realtime/realtime_message.h
  realtime/realtime_url.cpp realtime/realtime_url.h)
set(STATION_REALTIME_CLIENT_SOURCES
  realtime/channel_auth_http.h
  realtime/channel_subscription.cpp realtime/channel_subscription.h
  realtime/realtime_client.cpp realtime/realtime_client.h
  realtime/realtime_options.cpp realtime/realtime_options.h
  realtime/realtime_socket.cpp realtime/realtime_socket.h
  realtime/realtime_state.cpp realtime/realtime_state.h
  realtime/reconnect_backoff.cpp realtime/reconnect_backoff.h
  realtime/socket_transport.h)
set(STATION_REALTIME_SOURCES
  ${STATION_REALTIME_AUTH_SOURCES}
  ${STATION_REALTIME_CLIENT_SOURCES}
  realtime/network_channel_auth_http.cpp realtime/network_channel_auth_http.h
  realtime/qwebsocket_transport.cpp realtime/qwebsocket_transport.h)

# history
set(STATION_HISTORY_SOURCES
  history/history_database.cpp history/history_database.h
  history/print_history.cpp history/print_history.h
  history/print_record.cpp history/print_record.h)

# printers
set(STATION_PRINTERS_SOURCES
  printers/print_pipeline.cpp printers/print_pipeline.h
  printers/printer_info.cpp printers/printer_info.h
  printers/printer_list_model.cpp printers/printer_list_model.h
  printers/printer_state.cpp printers/printer_state.h
  printers/recorded_print.cpp printers/recorded_print.h
  printers/selected_printer_key.h)

# home
set(STATION_HOME_SOURCES
  home/card_picture.cpp home/card_picture.h
  home/connection_supervisor.cpp home/connection_supervisor.h
  home/diagnostics_report.cpp home/diagnostics_report.h
  home/diagnostics_state.cpp home/diagnostics_state.h
  home/history_list_model.cpp home/history_list_model.h
  home/history_state.cpp home/history_state.h
  home/home_state.cpp home/home_state.h
  home/home_state_factory.cpp home/home_state_factory.h
  home/interrupted_cards_state.cpp home/interrupted_cards_state.h
  home/print_job_subscription.cpp home/print_job_subscription.h
  home/startup_review.cpp home/startup_review.h)

# app (main.cpp is the executable's alone)
set(STATION_APP_SOURCES
  app/card_preview_provider.cpp app/card_preview_provider.h
  app/command_line.cpp app/command_line.h
  app/command_print.cpp app/command_print.h
  app/commands.h
  app/desktop_session.cpp app/desktop_session.h
  app/desktop_station.cpp
  app/game_file.cpp app/game_file.h
  app/history_commands.cpp
  app/print_command.cpp
  app/printers_command.cpp
  app/qml_singletons.cpp app/qml_singletons.h
  app/qml_types.h
  app/render_command.cpp
  app/settings_command.cpp
  app/sign_in_command.cpp
  app/station.cpp app/station.h
  app/station_main.cpp app/station_main.h
  app/theme.cpp app/theme.h
  app/theme_hct.cpp app/theme_hct.h
  app/theme_scheme.cpp app/theme_scheme.h)
set(STATION_MAIN_SOURCE app/main.cpp)

# Prefixes a list of paths under src/ with the folder, for targets outside it.
function(station_source_paths out)
  set(paths)
  foreach(file ${ARGN})
    list(APPEND paths ${STATION_SOURCE_DIR}/${file})
  endforeach()
  set(${out} ${paths} PARENT_SCOPE)
endfunction()
