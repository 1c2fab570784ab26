# SPDX-FileCopyrightText: 2026 Brindlecot
# SPDX-License-Identifier: LicenseRef-proprietary
# Every source of the station, layer by layer, as paths under src/. The
# groups a fuzz target compiles on its own (fuzz/CMakeLists.txt) are lists of
# their own that the layer's list takes in, so neither can drift. A file in a
# layer's folder that no list names stops the configure step.

# station_units(OUT FOLDER NAME... [HEADERS NAME...] [SOURCES NAME...]):
# each NAME is a .cpp with its .h, after HEADERS a lone .h, after SOURCES a
# lone .cpp; an entry holding a slash (another list's paths) is kept as it is.
function(station_units out folder)
  set(files)
  set(mode units)
  foreach(item ${ARGN})
    if(item STREQUAL "HEADERS" OR item STREQUAL "SOURCES")
      set(mode ${item})
    elseif(item MATCHES "/")
      list(APPEND files ${item})
    elseif(mode STREQUAL "HEADERS")
      list(APPEND files ${folder}/${item}.h)
    elseif(mode STREQUAL "SOURCES")
      list(APPEND files ${folder}/${item}.cpp)
    else()
      list(APPEND files ${folder}/${item}.cpp ${folder}/${item}.h)
    endif()
  endforeach()
  set(${out} ${files} PARENT_SCOPE)
endfunction()

# core
station_units(STATION_CORE_TEXT_SOURCES core diagnostics http_body json_text log_categories log_redaction
  private_files rotating_log terminal_text utf8_text HEADERS diagnostics_log result)
station_units(STATION_CORE_SETTINGS_SOURCES core settings settings_parser)
station_units(STATION_CORE_RETRY_SOURCES core retry_schedule)
station_units(STATION_CORE_SOURCES core ${STATION_CORE_TEXT_SOURCES} ${STATION_CORE_SETTINGS_SOURCES}
  ${STATION_CORE_RETRY_SOURCES} cleartext_warnings notice_queue settings_location HEADERS timers tone)

# platform
station_units(STATION_PLATFORM_PREFERENCES_SOURCES platform preferences_folder preferences_store)
station_units(STATION_PLATFORM_SOURCES platform ${STATION_PLATFORM_PREFERENCES_SOURCES} autostart_entry
  cups_connection cups_job_follower cups_job_listing cups_print_service cups_queue_cache cups_state_text
  keychain_secret_store dbus_desktop_notifier kept_secret logind_system_sleep network_watch qt_timers single_instance
  terminal_input termination_signals user_folders HEADERS desktop_notifier print_service secret_store system_sleep)

# scorecard (all of it is one fuzz target's: game → layout → PDF)
station_units(STATION_SCORECARD_SOURCES scorecard card_fit card_text_limit game pdf_writer scorecard_layout
  scorecard_renderer)

# signin
station_units(STATION_SIGNIN_RECORD_SOURCES signin api_response user)
station_units(STATION_SIGNIN_SOURCES signin ${STATION_SIGNIN_RECORD_SOURCES} api_client auth_check_state
  login_state sign_in_state_factory sign_in_token)

# realtime
station_units(STATION_REALTIME_AUTH_SOURCES realtime channel_auth realtime_message realtime_url)
station_units(STATION_REALTIME_CLIENT_SOURCES realtime channel_subscription realtime_client realtime_options
  realtime_socket realtime_state reconnect_backoff HEADERS channel_auth_http socket_transport)
station_units(STATION_REALTIME_SOURCES realtime ${STATION_REALTIME_AUTH_SOURCES} ${STATION_REALTIME_CLIENT_SOURCES}
  network_channel_auth_http qwebsocket_transport)

# history
station_units(STATION_HISTORY_SOURCES history history_database history_gap history_timeline print_history print_record)

# printers
station_units(STATION_PRINTERS_SOURCES printers board_routes card_routing print_pipeline printer_info
  printer_list_model HEADERS selected_printer_key)

# desk
station_units(STATION_DESK_SOURCES desk burst_gate card_desk card_dispatch card_keys card_ledger channel_intake
  channel_members channel_seal connection_supervisor desk_session keep_awake_switch other_stations_model
  request_burst_window stall_watch station_directory station_identity station_roster venue_code HEADERS card_request)

# home
station_units(STATION_HOME_SOURCES home board_routes_state card_picture connection_state diagnostics_report diagnostics_state
  board_text history_list_model history_state home_state home_state_factory interrupted_cards_state held_requests_state
  out_of_sight_alerts printer_state startup_review station_headline station_status stations_state HEADERS tray_icon)

# app (main.cpp is the executable's alone)
station_units(STATION_APP_SOURCES app card_preview_provider command_line command_print desktop_session
  game_file qml_singletons station station_commands station_main status_notifier_tray theme theme_hct theme_scheme
  window_placement HEADERS commands
  qml_types SOURCES desktop_station history_commands print_command printers_command render_command routes_command
  settings_command
  sign_in_command)
set(STATION_MAIN_SOURCE app/main.cpp)

# Prefixes a list of paths under src/ with the folder, for targets outside it.
function(station_source_paths out)
  set(paths)
  foreach(file ${ARGN})
    list(APPEND paths ${STATION_SOURCE_DIR}/${file})
  endforeach()
  set(${out} ${paths} PARENT_SCOPE)
endfunction()
