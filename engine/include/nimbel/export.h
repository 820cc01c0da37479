#pragma once
/* Export markers of the engine library and of the plug-in libraries. */
#if defined(_WIN32)
#if defined(NIMBEL_ENGINE_IMPLEMENTATION)
#define NIMBEL_EXPORT __declspec(dllexport)
#else
#define NIMBEL_EXPORT __declspec(dllimport)
#endif
#if defined(NIMBEL_PLUGIN_IMPLEMENTATION)
#define NIMBEL_PLUGIN_EXPORT __declspec(dllexport)
#else
#define NIMBEL_PLUGIN_EXPORT __declspec(dllimport)
#endif
#else
#define NIMBEL_EXPORT __attribute__((visibility("default")))
#define NIMBEL_PLUGIN_EXPORT __attribute__((visibility("default")))
#endif
