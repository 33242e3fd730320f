// The page: every change goes through the notes plugin's commands.
const invoke = (command, args) => window.__ARVEL_INTERNALS__.invoke(command, args);

async function render() {
  const list = document.getElementById('notes');
  list.replaceChildren();
  for (const note of await invoke('plugin:notes|list', {})) {
    const item = document.createElement('li');
    item.textContent = `${note.title}: ${note.body}`;
    const remove = document.createElement('button');
    remove.textContent = 'Remove';
    remove.onclick = async () => {
      await invoke('plugin:notes|remove', { id: note.id });
      await render();
    };
    item.append(remove);
    list.append(item);
  }
}

document.getElementById('new-note').addEventListener('submit', async (event) => {
  event.preventDefault();
  const title = document.getElementById('title');
  const body = document.getElementById('body');
  await invoke('plugin:notes|add', { title: title.value, body: body.value });
  title.value = '';
  body.value = '';
  await render();
});

render();
