// The page: every change goes through the notes plugin's commands, called through the bindings
// generated from their declarations (/arvel/bindings/notes.js: add, list, remove).
import { getName, getVersion } from '/arvel/api/app.js';
import { add, list, remove } from '/arvel/bindings/notes.js';

async function render() {
  const items = document.getElementById('notes');
  items.replaceChildren();
  for (const note of await list()) {
    const item = document.createElement('li');
    item.textContent = `${note.title}: ${note.body}`;
    const button = document.createElement('button');
    button.textContent = 'Remove';
    button.onclick = async () => {
      await remove({ id: note.id });
      await render();
    };
    item.append(button);
    items.append(item);
  }
}

document.getElementById('new-note').addEventListener('submit', async (event) => {
  event.preventDefault();
  const title = document.getElementById('title');
  const body = document.getElementById('body');
  await add({ title: title.value, body: body.value });
  title.value = '';
  body.value = '';
  await render();
});

document.getElementById('about').textContent = `${await getName()} ${await getVersion()}`;
await render();
