-- Neovim's own LSP client against `velkaro lsp`: open a program, ask for completion after
-- `clip.` and for a definition, break a line and read the diagnostics Neovim shows. Started by
-- tests/neovim_test.sh with VELKARO and PROGRAM in the environment; exits 0 when all passed.
local velkaro = os.getenv("VELKARO")
local program = os.getenv("PROGRAM")
local failures = 0

local function check(ok, what)
  if not ok then
    failures = failures + 1
    io.stderr:write("FAIL: " .. what .. "\n")
  end
end

local function finish()
  vim.lsp.stop_client(vim.lsp.get_active_clients())
  vim.wait(2000, function() return #vim.lsp.get_active_clients() == 0 end, 50)
  if failures == 0 then io.stdout:write("neovim: all passed\n") end
  os.exit(failures == 0 and 0 or 1)
end

local ok, err = pcall(function()
  vim.cmd("edit " .. vim.fn.fnameescape(program))
  local buf = vim.api.nvim_get_current_buf()
  local id = vim.lsp.start_client({
    name = "velkaro",
    cmd = { velkaro, "lsp" },
    root_dir = vim.fn.fnamemodify(program, ":h"),
  })
  check(id ~= nil, "the client started")
  vim.lsp.buf_attach_client(buf, id)
  check(vim.wait(10000, function()
    local client = vim.lsp.get_client_by_id(id)
    return client ~= nil and client.initialized
  end, 50), "the server initialized")

  local lines = vim.api.nvim_buf_get_lines(buf, 0, -1, false)
  local function find(text)
    for i, line in ipairs(lines) do
      local at = line:find(text, 1, true)
      if at then return i - 1, at - 1 end
    end
    error("not in the program: " .. text)
  end
  local uri = vim.uri_from_bufnr(buf)

  -- Completion after clip.: the line is typed into the buffer, as a user would.
  local line = find("clip := TMovieClip")
  vim.api.nvim_buf_set_lines(buf, line + 1, line + 1, false, { "  clip." })
  local replies = vim.lsp.buf_request_sync(buf, "textDocument/completion", {
    textDocument = { uri = uri },
    position = { line = line + 1, character = 7 },
  }, 10000)
  local labels = {}
  for _, reply in pairs(replies or {}) do
    local items = reply.result and (reply.result.items or reply.result) or {}
    for _, item in ipairs(items) do labels[item.label] = true end
  end
  check(labels["gotoAndPlay"], "completion after clip. offers gotoAndPlay")
  check(labels["onEnterFrame"], "completion after clip. offers onEnterFrame")
  check(not labels["count"], "completion after clip. offers no global")
  vim.api.nvim_buf_set_lines(buf, line + 1, line + 2, false, {})

  -- Definition of count where it is used: its declaration.
  local useLine, useColumn = find("count := 1")
  local declared = find("count: Integer")
  replies = vim.lsp.buf_request_sync(buf, "textDocument/definition", {
    textDocument = { uri = uri },
    position = { line = useLine, character = useColumn + 2 },
  }, 10000)
  local location
  for _, reply in pairs(replies or {}) do
    location = reply.result and (reply.result[1] or reply.result)
  end
  check(location ~= nil and location.uri == uri and location.range.start.line == declared,
        "the definition of count is its declaration: " .. vim.inspect(location))

  -- A broken line: Neovim shows the compile error there.
  vim.api.nvim_buf_set_lines(buf, useLine, useLine + 1, false, { "  count := ;" })
  local function broken()
    local diagnostics = vim.diagnostic.get(buf)
    return #diagnostics == 1 and diagnostics[1].message == "Unexpected token ;"
  end
  check(vim.wait(10000, broken, 50), "a diagnostic for the broken line: " ..
        vim.inspect(vim.diagnostic.get(buf)))
  local d = vim.diagnostic.get(buf)[1]
  check(d ~= nil and d.lnum == useLine and d.col == 11,
        "the diagnostic's place: " .. vim.inspect(d))
  vim.api.nvim_buf_set_lines(buf, useLine, useLine + 1, false, { "  count := 1;" })
  check(vim.wait(10000, function() return #vim.diagnostic.get(buf) == 0 end, 50),
        "the diagnostic goes once the line is mended")
end)
if not ok then
  failures = failures + 1
  io.stderr:write("FAIL: " .. tostring(err) .. "\n")
end
finish()
