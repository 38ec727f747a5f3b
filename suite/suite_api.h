/*
 * Marks a symbol as exported while VORNSUITE_BUILD is defined, otherwise imported; outside Windows
 * it is visible.
 */
#pragma once
#if defined(_WIN32)
#if defined(VORNSUITE_BUILD)
#define SUITE_API __declspec(dllexport)
#else
#define SUITE_API __declspec(dllimport)
#endif
#else
#define SUITE_API __attribute__((visibility("default")))
#endif
