// A script of the application's own origin, which the policy "default-src 'self'" allows.
window.ran.push('same-origin file');
