#pragma once
// What a screen shows of its data; the state stack has one face for each.

enum class ViewState { loading, content, empty, error };
