#pragma once
// Every value the whole process shares, where it is read, and who owns it (sets it, replaces it,
// frees it). The start-up code in src/app owns what lives from start to end; a value that
// changes while the station runs is published whole as a TSnapshot (support/snapshot.h) or, for
// a single number or flag, held in a std::atomic. Nothing else is shared between threads: keep
// this list whole when adding one.
//
// Published snapshots
//   Settings()              support/settings.h        app/station_services.cpp publishes them at
//                                                      every start of the services
//   StationPaths()          support/station_paths.h   app (headless_station.cpp, station_start.cpp)
//   LanguageTranslator(),   support/translate.h       app/station_start.cpp creates both at
//   TermSetTranslator()                                start-up and frees them at the end
//   StationHooks()          competition/station_hooks.h  app/station_wiring.cpp, once
//   CurrentCompetition()    competition/current_competition.h  the competition pages select;
//                                                      RefreshAfterChange reloads the data, the
//                                                      results refresh publishes the fragments
//   DisplayState()          results/dashboard.h       the results refresh (dashboard), the weigh
//                                                      station (team profile times), the timer
//   ScaleWeightText()       support/program_state.h   the scale reader thread (devices)
//   LocalAddresses()        support/program_state.h   the web application when it starts
//   LastOnlineCheck()       online/online_service.h   the online check (its monitor thread)
//   DatabaseLogin()         db/database_info.h        empty for the embedded engine
//   the pictures list       competition/info_pages.cpp  the pictures page
//   the last weighed team   results/results_fragments.cpp  the results refresh
//   the profile rotation    results/team_profile.cpp  the rotating team profile screens
//
// Single atomic values
//   OnlineConnected()       support/program_state.h   the online check, the window's check
//   the weigh-in date set by hand  support/program_state.h  the setup page and the window; app
//                                                      hands it back to the calendar at start-up
//   EventLogVerbose(), the event sink  support/event_log.h  tests
//   the slave send progress online/slave_send.cpp     the send thread
//   uploads cancelled       online/upload_queue.cpp   app/station_start.cpp at the end
//   receipts printing       devices/print_receipt_thread.cpp  each print thread
//   publish tickets         competition/current_competition.cpp  every writer of the record
//
// Shared resources behind their own lock (not values: each serialises work on one thing)
//   the held database file  competition/current_competition.cpp
//   the attachment pools    db/attachment_pool.cpp
//   the database engine     db/engine.cpp (started once, by app/station_start.cpp)
//   the results lock        scoring/results_lock.h
//   the running uploads     online/upload_queue.cpp
//   the audit trail appends competition/audit_log.cpp
//   the results archive writes  online/online_station.cpp
//   the refresh worker      results/refresh_worker.h, owned by app/station_wiring.cpp
//   the end signal pipe     app/window_station.cpp
//   new station identifiers support/settings.cpp
//   the transfer library's global set-up  online/service_request.cpp (once)
//
// Per-thread values (never shared): random generators, the date header caches of the HTTP
// writer, the page being kept for the cache (web/web_application.cpp).
